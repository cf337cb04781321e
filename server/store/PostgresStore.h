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
#include "store/Queries.h"
#include "store/SqlStore.h"
#include "store/Store.h"


namespace nm::service {

class PostgresStore final : public SqlStore<PostgresStore> {
public:
    // Connects to `url` (postgresql://user@host:port/db), creates or upgrades
    // the schema. Throws StoreError when the database cannot be used.
    PostgresStore(const std::string& url, int connections);
    ~PostgresStore() override;

    std::int64_t createBackup(std::int64_t accountId, const std::string& index,
                              const std::vector<std::string>& dayKeys, const std::string& headerPieces, std::int64_t now) override;
    DayOutcome addDay(std::int64_t backupId, const std::string& dayKey,
                      const std::string& value) override;

private:
    std::unique_ptr<pqxx::connection> connect();
    // Runs `work` on a pooled connection; turns database errors into
    // StoreError and drops a connection that broke.
    template <typename Result>
    Result withConnection(const std::function<Result(pqxx::connection&)>& work);
    // What SqlStore runs (see there): writes in a transaction of their own, reads on a pooled connection.
    friend class SqlStore<PostgresStore>;
    template <typename... Values>
    int changedRows(Query query, const Values&... values);
    template <typename Visit, typename... Values>
    void readRows(Query query, Visit visit, const Values&... values);
    template <typename Visit, typename... Values>
    void writeRows(Query query, Visit visit, const Values&... values);
    template <typename Steps>
    void inOneWrite(Steps steps);

    std::string m_url;
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
    int m_open = 0;
    int m_limit;
    GroupCommit<pqxx::transaction_base> m_days;
};

// Made once, in PostgresStore.cpp.
extern template class SqlStore<PostgresStore>;

}  // namespace nm::service
