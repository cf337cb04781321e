/*
 * Lends PostgreSQL connections from a bounded pool and runs the shared statements on them by
 * prepared name. The constructor upgrades the schema on the first connection; later ones are
 * opened on demand and only prepared. Each Access method ends up in withConnection, which borrows
 * or opens a connection, runs the work and turns exceptions into StoreError; day writes get there
 * through writeDay, which puts a batch into one transaction. The mutex guards the idle list and
 * the open count and is not held while a statement runs.
 */
#include "store/PostgresStore.h"

#include <pqxx/pqxx>

#include "store/Queries.h"
#include "store/Schema.h"

namespace nm::service {

namespace {

// A row read the way the statement table's readers read rows.
struct PostgresRow {
    const pqxx::row& row;
    std::int64_t integer(int column) const { return row[column].as<std::int64_t>(); }
    std::string text(int column) const { return row[column].as<std::string>(); }
    // The view points into the query result, so it must not outlive the visit of this row.
    std::string_view textView(int column) const { return {row[column].c_str(), row[column].size()}; }
    bool isNull(int column) const { return row[column].is_null(); }
};

// Serialises schema upgrades between service processes starting together.
constexpr std::int64_t kMigrationLock = 0x4E4D5356;

// The table's statements in one transaction, for the backup writes.
struct PostgresStatements {
    pqxx::transaction_base& work;
    template <typename... Values>
    void run(Query query, const Values&... values) {
        work.exec_prepared(queryName(query), values...);
    }
    template <typename... Values>
    std::optional<std::int64_t> first(Query query, const Values&... values) {
        pqxx::result result = work.exec_prepared(queryName(query), values...);
        if (result.empty()) return std::nullopt;
        return result[0][0].as<std::int64_t>();
    }
};

void prepareAll(pqxx::connection& connection) {
    for (std::size_t i = 0; i < kQueryCount; ++i) {
        auto query = static_cast<Query>(i);
        const std::string& text = queryText(query, schema::Dialect::Postgres);
        if (!text.empty()) connection.prepare(queryName(query), text);
    }
}

void migrate(pqxx::connection& connection) {
    pqxx::work work(connection);
    // Taken before the version is read and held until commit or rollback: a second process waits
    // here, then reads the version the first one left and repeats no step.
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    work.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    int version = work.exec1("SELECT coalesce(max(version), 0) FROM schema_version")[0].as<int>();
    if (version > kSchemaVersion) {
        throw StoreError("the database was written by a newer service (schema " +
                         std::to_string(version) + "); this one knows up to " +
                         std::to_string(kSchemaVersion));
    }
    auto steps = schema::migrations(schema::Dialect::Postgres);
    // steps[v] leads from version v to v + 1: a database at 2 with kSchemaVersion at 4 runs
    // steps[2] and steps[3], and a new one starts at 0.
    for (int v = version; v < kSchemaVersion; ++v) {
        for (std::string_view statement : steps[static_cast<std::size_t>(v)]) {
            work.exec(std::string(statement));
        }
    }
    if (version < kSchemaVersion) {
        work.exec("DELETE FROM schema_version");
        work.exec_params("INSERT INTO schema_version VALUES ($1)", kSchemaVersion);
    }
    work.commit();
}

}  // namespace

PostgresStore::PostgresStore(const std::string& url, int connections)
    : m_url(url), m_limit(std::max(1, connections)) {
    try {
        auto first = std::make_unique<pqxx::connection>(m_url);
        migrate(*first);
        // Must follow migrate: PostgreSQL resolves table names when it prepares a statement, so
        // the tables have to exist.
        prepareAll(*first);
        m_idle.push_back(std::move(first));
        m_open = 1;
    } catch (const StoreError&) {
        throw;
    } catch (const std::exception& error) {
        throw StoreError(std::string("PostgreSQL cannot be used: ") + error.what());
    }
}

PostgresStore::~PostgresStore() = default;

std::unique_ptr<pqxx::connection> PostgresStore::connect() {
    auto connection = std::make_unique<pqxx::connection>(m_url);
    prepareAll(*connection);
    return connection;
}

template <typename Result>
Result PostgresStore::withConnection(const std::function<Result(pqxx::connection&)>& work) {
    std::unique_ptr<pqxx::connection> connection;
    {
        std::unique_lock lock(m_mutex);
        m_free.wait(lock, [&] { return !m_idle.empty() || m_open < m_limit; });
        if (!m_idle.empty()) {
            connection = std::move(m_idle.back());
            m_idle.pop_back();
        } else {
            // The slot is claimed under the lock but the connection is opened after its release,
            // so a slow connect does not hold up other callers.
            ++m_open;
        }
    }
    // m_open counts idle and lent connections alike, so only a dropped one lowers it; either way
    // one waiter can go on. If connect() threw, connection is null and the claimed slot is freed.
    auto giveBack = [&](bool keep) {
        std::lock_guard lock(m_mutex);
        if (keep && connection) {
            m_idle.push_back(std::move(connection));
        } else {
            --m_open;
        }
        m_free.notify_one();
    };
    try {
        if (!connection) connection = connect();
        if constexpr (std::is_void_v<Result>) {
            work(*connection);
            giveBack(true);
        } else {
            Result result = work(*connection);
            giveBack(true);
            return result;
        }
    } catch (const pqxx::broken_connection& error) {
        giveBack(false);
        throw StoreError(std::string("PostgreSQL connection lost: ") + error.what());
    } catch (const std::exception& error) {
        // A failed statement usually leaves the connection open, and unwinding has already ended
        // its transaction, so it can go back to the pool.
        bool usable = connection && connection->is_open();
        giveBack(usable);
        throw StoreError(std::string("PostgreSQL: ") + error.what());
    }
}

void PostgresStore::writeDay(const std::function<void(pqxx::transaction_base&)>& work) {
    using Days = GroupCommit<pqxx::transaction_base>;
    m_days.run(work, [this](const std::vector<Days::Pending*>& batch) {
        // Another instance writing days of the same backup at the same time
        // may take the row locks in the other order; PostgreSQL then rolls
        // one batch back, and that batch is written again.
        for (int attempt = 1;; ++attempt) {
            try {
                withConnection<void>([&](pqxx::connection& c) {
                    pqxx::work work(c);
                    for (Days::Pending* day : batch) {
                        // A retry writes every day of the batch again, so an error kept from the
                        // earlier attempt no longer holds.
                        day->error = nullptr;
                        pqxx::subtransaction savepoint(work, "day");
                        try {
                            day->write(savepoint);
                            savepoint.commit();
                        } catch (const pqxx::transaction_rollback&) {
                            throw;  // the whole batch again
                        } catch (const pqxx::sql_error&) {
                            // Without savepoint.commit() this day alone is undone; the rest of the
                            // batch can still commit.
                            day->error = std::current_exception();
                        }
                    }
                    work.commit();
                });
                return;
            } catch (const StoreError&) {
                // withConnection has turned the failure into a StoreError, so a lost connection is
                // retried too; the third failure leaves the loop.
                if (attempt >= 3) throw;
            }
        }
    });
}

struct PostgresStore::Access {
    PostgresStore& store;

    template <typename... Values>
    int changedRows(Query query, const Values&... values) {
        return store.withConnection<int>([&](pqxx::connection& c) {
            pqxx::work work(c);
            auto result = work.exec_prepared(queryName(query), values...);
            work.commit();
            return static_cast<int>(result.affected_rows());
        });
    }

    // visit returns false to stop early. It runs while the connection is lent, so calling the
    // store from it needs a second one and, at a limit of 1, would wait for ever.
    template <typename Visit, typename... Values>
    void readRows(Query query, Visit visit, const Values&... values) {
        store.withConnection<void>([&](pqxx::connection& c) {
            pqxx::read_transaction work(c);
            for (const auto& row : work.exec_prepared(queryName(query), values...)) {
                if (!visit(PostgresRow{row})) break;
            }
        });
    }

    // Commits before visiting, so stopping early or throwing in visit does not undo the write; the
    // result stays readable after the commit.
    template <typename Visit, typename... Values>
    void writeRows(Query query, Visit visit, const Values&... values) {
        store.withConnection<void>([&](pqxx::connection& c) {
            pqxx::work work(c);
            auto result = work.exec_prepared(queryName(query), values...);
            work.commit();
            for (const auto& row : result) {
                if (!visit(PostgresRow{row})) break;
            }
        });
    }

    template <typename Steps>
    void inOneWrite(Steps steps) {
        store.withConnection<void>([&](pqxx::connection& c) {
            pqxx::work work(c);
            PostgresStatements statements{work};
            steps(statements);
            work.commit();
        });
    }

    // steps can run once per attempt, up to three times, so it must set afresh whatever it hands
    // out through captured variables.
    template <typename Steps>
    void inDayWrite(Steps steps) {
        store.writeDay([&](pqxx::transaction_base& t) {
            PostgresStatements statements{t};
            steps(statements);
        });
    }
};

// Stands after Access because the SqlStore code made here needs that type complete.
template class SqlStore<PostgresStore>;

}  // namespace nm::service
