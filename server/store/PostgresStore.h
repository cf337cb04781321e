#pragma once
// PostgresStore: the service's store in a PostgreSQL database (libpqxx), for
// when one machine is not enough: every service process behind a load
// balancer opens the same database, and nothing else is shared between them.
// Each call runs in its own transaction on a pooled connection (day backups
// arriving together share one, GroupCommit); a broken connection is
// replaced on the next call.
//
// Threading: any thread; see Store.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/connection>
#include <pqxx/transaction_base>

#include "store/GroupCommit.h"
#include "store/Store.h"


namespace nm::service {

class PostgresStore final : public Store {
public:
    // Connects to `url` (postgresql://user@host:port/db), creates or upgrades
    // the schema. Throws StoreError when the database cannot be used.
    PostgresStore(const std::string& url, int connections);
    ~PostgresStore() override;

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
    std::unique_ptr<pqxx::connection> connect();
    // Runs `work` on a pooled connection; turns database errors into
    // StoreError and drops a connection that broke.
    template <typename Result>
    Result withConnection(const std::function<Result(pqxx::connection&)>& work);

    std::string m_url;
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
    int m_open = 0;
    int m_limit;
    GroupCommit<pqxx::transaction_base> m_days;
};

}  // namespace nm::service
