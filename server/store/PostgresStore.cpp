#include "store/PostgresStore.h"

#include <pqxx/pqxx>

#include "store/Queries.h"
#include "store/Schema.h"

namespace nm::service {

namespace {

// Serialises schema upgrades between service processes starting together.
constexpr std::int64_t kMigrationLock = 0x4E4D5356;

void dropOlderBackups(pqxx::transaction_base& work, std::int64_t accountId, std::int64_t backupId) {
    work.exec_prepared(queryName(Query::DropOlderDays), accountId, backupId);
    work.exec_prepared(queryName(Query::DropOlderExtras), accountId, backupId);
    work.exec_prepared(queryName(Query::DropOlderBackups), accountId, backupId);
}

void prepareAll(pqxx::connection& connection) {
    for (std::size_t i = 0; i < kQueryCount; ++i) {
        auto query = static_cast<Query>(i);
        const std::string& text = queryText(query, schema::Dialect::Postgres);
        if (!text.empty()) connection.prepare(queryName(query), text);
    }
}

// The first of two writes of one day counts it; see DaySlot.
DayOutcome writeDay(pqxx::transaction_base& work, std::int64_t backupId, const std::string& dayKey,
                    const std::string& value) {
    auto slot = work.exec_prepared(queryName(Query::DaySlot), backupId, dayKey);
    if (slot.empty()) return DayOutcome::NotListed;
    bool first = slot[0][0].as<bool>();
    work.exec_prepared(queryName(Query::SetDay), value, backupId, dayKey);
    if (!first) {
        work.exec_prepared(queryName(Query::ReviseBackup), backupId);
        return DayOutcome::Stored;
    }
    auto counted = work.exec_prepared(queryName(Query::CountDay), backupId);
    if (counted.empty() || counted[0][0].as<int>() == 0) return DayOutcome::Stored;
    auto accountId = work.exec_prepared1(queryName(Query::MarkComplete), backupId)[0].as<std::int64_t>();
    work.exec_prepared(queryName(Query::DropProgress), backupId);
    dropOlderBackups(work, accountId, backupId);
    return DayOutcome::Completed;
}

void migrate(pqxx::connection& connection) {
    pqxx::work work(connection);
    work.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
    work.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    int version = work.exec1("SELECT coalesce(max(version), 0) FROM schema_version")[0].as<int>();
    if (version > kSchemaVersion) {
        throw StoreError("the database was written by a newer service (schema " +
                         std::to_string(version) + "); this one knows up to " +
                         std::to_string(kSchemaVersion));
    }
    auto steps = schema::migrations(schema::Dialect::Postgres);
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
            ++m_open;
        }
    }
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
        bool usable = connection && connection->is_open();
        giveBack(usable);
        throw StoreError(std::string("PostgreSQL: ") + error.what());
    }
}

bool PostgresStore::createAccount(const std::string& email, const std::string& name,
                                  const std::string& passwordHash, std::int64_t now) {
    return withConnection<bool>([&](pqxx::connection& c) {
        pqxx::work work(c);
        auto result = work.exec_prepared(queryName(Query::CreateAccount), email, name, passwordHash, now);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<Account> PostgresStore::findAccount(const std::string& email) {
    return withConnection<std::optional<Account>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared(queryName(Query::FindAccount), email);
        if (result.empty()) return std::optional<Account>();
        return std::optional<Account>(Account{result[0][0].as<std::int64_t>(),
                                              result[0][1].as<std::string>(),
                                              result[0][2].as<std::string>()});
    });
}

bool PostgresStore::addSession(const std::string& token, const Session& session) {
    return withConnection<bool>([&](pqxx::connection& c) {
        pqxx::work work(c);
        auto result = work.exec_prepared(queryName(Query::AddSession), token, session.accountId,
                                         session.address, session.expiresAt);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<Session> PostgresStore::findSession(const std::string& token) {
    return withConnection<std::optional<Session>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared(queryName(Query::FindSession), token);
        if (result.empty()) return std::optional<Session>();
        return std::optional<Session>(Session{result[0][0].as<std::int64_t>(),
                                              result[0][1].as<std::string>(),
                                              result[0][2].as<std::int64_t>()});
    });
}

bool PostgresStore::addHandle(const std::string& dataId, const Handle& handle,
                              std::int64_t expiresAt) {
    return withConnection<bool>([&](pqxx::connection& c) {
        pqxx::work work(c);
        auto result = work.exec_prepared(queryName(Query::AddHandle), dataId, handle.sessionToken,
                                         handle.backupId, static_cast<int>(handle.kind), expiresAt);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<Handle> PostgresStore::findHandle(const std::string& dataId, std::int64_t now) {
    return withConnection<std::optional<Handle>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared(queryName(Query::FindHandle), dataId, now);
        if (result.empty()) return std::optional<Handle>();
        return std::optional<Handle>(Handle{result[0][0].as<std::int64_t>(),
                                            result[0][1].as<std::string>(),
                                            static_cast<HandleKind>(result[0][2].as<int>())});
    });
}

DataIdLookup PostgresStore::lookUpDataId(const std::string& dataId, std::int64_t now,
                                         const std::string& failureBucket, std::int64_t windowStart) {
    return withConnection<DataIdLookup>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto row = work.exec_prepared1(queryName(Query::LookUpDataId), failureBucket, windowStart, dataId, now);
        DataIdLookup found;
        found.lookupFailures = row[6].as<int>();
        if (!row[0].is_null()) {
            found.handle = Handle{row[0].as<std::int64_t>(), row[1].as<std::string>(),
                                  static_cast<HandleKind>(row[2].as<int>())};
        }
        if (!row[3].is_null()) {
            found.session = Session{row[3].as<std::int64_t>(), row[4].as<std::string>(), row[5].as<std::int64_t>()};
        }
        return found;
    });
}

std::int64_t PostgresStore::createBackup(std::int64_t accountId, const std::string& index,
                                         const std::vector<std::string>& dayKeys,
                                         const std::string& headerPieces, std::int64_t now) {
    return withConnection<std::int64_t>([&](pqxx::connection& c) {
        pqxx::work work(c);
        int expected = static_cast<int>(dayKeys.size());
        auto id = work.exec_prepared1(queryName(Query::CreateBackup), accountId, index, now, expected,
                                      expected == 0 ? 1 : 0, headerPieces)[0]
                      .as<std::int64_t>();
        if (expected > 0) {
            work.exec_prepared(queryName(Query::AddBackupDays), id, jsonArrayOf(dayKeys));
            work.exec_prepared(queryName(Query::AddBackupProgress), id, expected);
        }
        if (expected == 0) dropOlderBackups(work, accountId, id);
        work.commit();
        return id;
    });
}

DayOutcome PostgresStore::addDay(std::int64_t backupId, const std::string& dayKey,
                                 const std::string& value) {
    using Days = GroupCommit<pqxx::transaction_base>;
    DayOutcome outcome = DayOutcome::NotListed;
    auto thisDay = [&](pqxx::transaction_base& t) { outcome = writeDay(t, backupId, dayKey, value); };
    m_days.run(thisDay, [this](const std::vector<Days::Pending*>& batch) {
        // Another instance writing days of the same backup at the same time
        // may take the row locks in the other order; PostgreSQL then rolls
        // one batch back, and that batch is written again.
        for (int attempt = 1;; ++attempt) {
            try {
                withConnection<void>([&](pqxx::connection& c) {
                    pqxx::work work(c);
                    for (Days::Pending* day : batch) {
                        day->error = nullptr;
                        pqxx::subtransaction savepoint(work, "day");
                        try {
                            day->write(savepoint);
                            savepoint.commit();
                        } catch (const pqxx::transaction_rollback&) {
                            throw;  // the whole batch again
                        } catch (const pqxx::sql_error&) {
                            day->error = std::current_exception();
                        }
                    }
                    work.commit();
                });
                return;
            } catch (const StoreError&) {
                if (attempt >= 3) throw;
            }
        }
    });
    return outcome;
}

std::optional<Backup> PostgresStore::newestCompleteBackup(std::int64_t accountId) {
    return withConnection<std::optional<Backup>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared(queryName(Query::NewestComplete), accountId);
        if (result.empty()) return std::optional<Backup>();
        return std::optional<Backup>(Backup{
            result[0][0].as<std::int64_t>(), result[0][1].as<std::string>(),
            result[0][2].as<std::int64_t>(), result[0][3].as<int>(), result[0][4].as<std::string>()});
    });
}

std::optional<Store::DaysPin> PostgresStore::pinDays(std::int64_t backupId) {
    return withConnection<std::optional<DaysPin>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared(queryName(Query::PinDays), backupId);
        if (result.empty()) return std::optional<DaysPin>();
        return std::optional<DaysPin>(DaysPin{result[0][0].as<std::int64_t>(), result[0][1].as<std::int64_t>()});
    });
}

void PostgresStore::forEachDayAfter(std::int64_t backupId, std::int64_t revision, std::int64_t afterPosition,
                                    int most, const PagedDayVisitor& visit) {
    withConnection<void>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        for (const auto& row : work.exec_prepared(queryName(Query::DaysAfter), backupId, revision, afterPosition, most)) {
            if (!visit(row[0].as<std::int64_t>(), std::string_view(row[1].c_str(), row[1].size()),
                       std::string_view(row[2].c_str(), row[2].size()))) {
                break;
            }
        }
    });
}

bool PostgresStore::setExtra(std::int64_t backupId, const std::string& key, const std::string& value) {
    return withConnection<bool>([&](pqxx::connection& c) {
        pqxx::work work(c);
        auto result = work.exec_prepared(queryName(Query::SetExtra), key, value, backupId);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::vector<StoredExtra> PostgresStore::extrasOf(std::int64_t backupId) {
    return withConnection<std::vector<StoredExtra>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        std::vector<StoredExtra> extras;
        for (const auto& row : work.exec_prepared(queryName(Query::ExtrasOf), backupId)) {
            extras.push_back({row[0].as<std::string>(), row[1].as<std::string>()});
        }
        return extras;
    });
}

void PostgresStore::addChat(const ChatEntry& entry) {
    withConnection<void>([&](pqxx::connection& c) {
        pqxx::work work(c);
        work.exec_prepared(queryName(Query::AddChat), entry.sender, entry.text, entry.postedAt);
        work.commit();
    });
}

std::vector<ChatEntry> PostgresStore::latestChats(int limit) {
    return withConnection<std::vector<ChatEntry>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        std::vector<ChatEntry> entries;
        for (const auto& row : work.exec_prepared(queryName(Query::LatestChats), limit)) {
            entries.push_back(
                {row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
        }
        return entries;
    });
}

int PostgresStore::countEvent(const std::string& bucket, std::int64_t windowStart) {
    return withConnection<int>([&](pqxx::connection& c) {
        pqxx::work work(c);
        int count = work.exec_prepared1(queryName(Query::CountEvent), bucket, windowStart)[0].as<int>();
        work.commit();
        return count;
    });
}

bool PostgresStore::takeEvent(const std::string& bucket, std::int64_t windowStart, int limit) {
    return withConnection<bool>([&](pqxx::connection& c) {
        pqxx::work work(c);
        bool taken = !work.exec_prepared(queryName(Query::TakeEvent), bucket, windowStart, limit).empty();
        work.commit();
        return taken;
    });
}

void PostgresStore::returnEvent(const std::string& bucket, std::int64_t windowStart) {
    withConnection<void>([&](pqxx::connection& c) {
        pqxx::work work(c);
        work.exec_prepared(queryName(Query::ReturnEvent), bucket, windowStart);
        work.commit();
    });
}

int PostgresStore::eventsIn(const std::string& bucket, std::int64_t windowStart) {
    return withConnection<int>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared(queryName(Query::EventsIn), bucket, windowStart);
        return result.empty() ? 0 : result[0][0].as<int>();
    });
}

std::int64_t PostgresStore::databaseNow() {
    return withConnection<std::int64_t>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        return work.exec_prepared1(queryName(Query::DatabaseNow))[0].as<std::int64_t>();
    });
}

void PostgresStore::sweep(const SweepBefore& before) {
    withConnection<void>([&](pqxx::connection& c) {
        pqxx::work work(c);
        work.exec_prepared(queryName(Query::SweepSessions), before.now);
        work.exec_prepared(queryName(Query::SweepHandles), before.now);
        work.exec_prepared(queryName(Query::SweepCounters), before.counters, before.knownAddresses);
        work.exec_prepared(queryName(Query::SweepAbandonedDays), before.abandoned);
        work.exec_prepared(queryName(Query::SweepAbandonedExtras), before.abandoned);
        work.exec_prepared(queryName(Query::SweepAbandonedBackups), before.abandoned);
        work.exec_prepared(queryName(Query::SweepAbandonedProgress));
        work.exec_prepared(queryName(Query::SweepChat));
        work.commit();
    });
}

}  // namespace nm::service
