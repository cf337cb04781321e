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
#include "store/Store.h"

namespace nm::service {

class SqliteConnection;

class SqliteStore final : public Store {
public:
    // Opens or creates `path` (mode 0600) and brings its schema up to date.
    // Throws StoreError when the file cannot be used.
    SqliteStore(const std::string& path, int readers);
    ~SqliteStore() override;

    bool createAccount(const std::string& email, const std::string& name,
                       const std::string& passwordHash, std::int64_t now) override;
    std::optional<Account> findAccount(const std::string& email) override;
    bool addSession(const std::string& token, const Session& session) override;
    std::optional<Session> findSession(const std::string& token) override;
    bool addHandle(const std::string& dataId, const Handle& handle, std::int64_t expiresAt) override;
    std::optional<Handle> findHandle(const std::string& dataId, std::int64_t now) override;
    DataIdLookup lookUpDataId(const std::string& dataId, std::int64_t now, const std::string& failureBucket,
                              std::int64_t windowStart) override;
    std::int64_t createBackup(std::int64_t accountId, const std::string& index,
                              const std::vector<std::string>& dayKeys, const std::string& headerPieces, std::int64_t now) override;
    DayOutcome addDay(std::int64_t backupId, const std::string& dayKey,
                      const std::string& value) override;
    std::optional<Backup> newestCompleteBackup(std::int64_t accountId) override;
    std::optional<DaysPin> pinDays(std::int64_t backupId) override;
    void forEachDayAfter(std::int64_t backupId, std::int64_t revision, std::int64_t afterPosition, int most,
                         const PagedDayVisitor& visit) override;
    bool setExtra(std::int64_t backupId, const std::string& key, const std::string& value) override;
    std::vector<StoredExtra> extrasOf(std::int64_t backupId) override;
    void addChat(const ChatEntry& entry) override;
    std::vector<ChatEntry> latestChats(int limit) override;
    int countEvent(const std::string& bucket, std::int64_t windowStart) override;
    bool takeEvent(const std::string& bucket, std::int64_t windowStart, int limit) override;
    void returnEvent(const std::string& bucket, std::int64_t windowStart) override;
    int eventsIn(const std::string& bucket, std::int64_t windowStart) override;
    std::int64_t databaseNow() override;
    void sweep(const SweepBefore& before) override;

private:
    class ReaderLease;
    ReaderLease reader();
    // Runs `work` on the writer in the next group commit.
    void write(const std::function<void(SqliteConnection&)>& work);
    using Writes = GroupCommit<SqliteConnection>;

    std::string m_path;
    std::mutex m_writeMutex;
    std::unique_ptr<SqliteConnection> m_writer;
    std::mutex m_readersMutex;
    std::condition_variable m_readerFree;
    std::vector<std::unique_ptr<SqliteConnection>> m_idleReaders;
    Writes m_writes;
};

}  // namespace nm::service
