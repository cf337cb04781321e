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

private:
    // What SqlStore runs (see there): writes in a transaction of their own, reads on a pooled connection.
    struct Access;
    friend class SqlStore<PostgresStore>;
    std::unique_ptr<pqxx::connection> connect();
    // Runs `work` on a pooled connection; turns database errors into
    // StoreError and drops a connection that broke.
    template <typename Result>
    Result withConnection(const std::function<Result(pqxx::connection&)>& work);
    // Runs `work` in the next group commit of days, in a savepoint of its own.
    void writeDay(const std::function<void(pqxx::transaction_base&)>& work);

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
