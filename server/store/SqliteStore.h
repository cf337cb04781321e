#pragma once
// SqliteStore: the service's store in one SQLite file (WAL). Writes go
// through one connection and are synced before the call returns (a day whose
// reply was sent survives a kill or a power cut); reads use a small pool of
// connections of their own, so a long write never holds up a chat list.
// Writes arriving together (days, posts, counters) share one transaction
// and one sync (GroupCommit).
//
// Threading: any thread; see Store.
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store/GroupCommit.h"
#include "store/Queries.h"
#include "store/SqlStore.h"
#include "store/Store.h"

namespace nm::service {

class SqliteConnection;

class SqliteStore final : public SqlStore<SqliteStore> {
public:
    // Opens or creates `path` (mode 0600) and brings its schema up to date.
    // Throws StoreError when the file cannot be used.
    SqliteStore(const std::string& path, int readers);
    ~SqliteStore() override;

    // Queues the day for the next group commit and returns; a burst of
    // uploads holds no thread while each waits for its sync.
    void submitDay(std::int64_t backupId, std::string dayKey, std::string value, DayDone done) override;

private:
    // What SqlStore runs (see there): writes in the next group commit, reads on a reader.
    struct Access;
    friend class SqlStore<SqliteStore>;
    class ReaderLease;
    ReaderLease reader();
    // Runs `work` on the writer in the next group commit.
    void write(const std::function<void(SqliteConnection&)>& work);
    using Writes = GroupCommit<SqliteConnection>;
    // Writes one batch of the group commit in one transaction.
    void writeBatch(const std::vector<Writes::Pending*>& batch);

    std::string m_path;
    std::mutex m_writeMutex;
    std::unique_ptr<SqliteConnection> m_writer;
    std::mutex m_readersMutex;
    std::condition_variable m_readerFree;
    std::vector<std::unique_ptr<SqliteConnection>> m_idleReaders;
    Writes m_writes;
};

// Made once, in SqliteStore.cpp.
extern template class SqlStore<SqliteStore>;

}  // namespace nm::service
