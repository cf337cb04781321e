#include "store/PostgresStore.h"

#include <pqxx/pqxx>

#include "store/Schema.h"

namespace nm::service {

namespace {

// Serialises schema upgrades between service processes starting together.
constexpr std::int64_t kMigrationLock = 0x4E4D5356;

struct Prepared {
    const char* name;
    const char* sql;
};

constexpr Prepared kStatements[] = {
    {"create_account",
     "INSERT INTO accounts(email, name, password_hash, created_at) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT(email) DO NOTHING"},
    {"find_account", "SELECT id, name, password_hash FROM accounts WHERE email = $1"},
    {"add_session",
     "INSERT INTO sessions(token, account_id, address, expires_at) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT(token) DO NOTHING"},
    {"find_session", "SELECT account_id, address, expires_at FROM sessions WHERE token = $1"},
    {"add_handle",
     "INSERT INTO handles(data_id, session_token, backup_id, kind, expires_at) "
     "VALUES ($1, $2, $3, $4, $5) ON CONFLICT(data_id) DO NOTHING"},
    {"find_handle",
     "SELECT backup_id, session_token, kind FROM handles WHERE data_id = $1 AND expires_at > $2"},
    {"create_backup",
     "INSERT INTO backups(account_id, day_index, created_at, expected, received, complete, "
     "header_pieces) VALUES ($1, $2, $3, $4, 0, $5, $6) RETURNING id"},
    {"add_backup_days",
     "INSERT INTO backup_days(backup_id, day_key, position) "
     "SELECT $1, key, position - 1 FROM unnest($2::text[]) WITH ORDINALITY AS k(key, position)"},
    {"day_slot",
     "SELECT value IS NULL FROM backup_days WHERE backup_id = $1 AND day_key = $2 FOR UPDATE"},
    {"set_day", "UPDATE backup_days SET value = $3 WHERE backup_id = $1 AND day_key = $2"},
    {"count_day",
     "UPDATE backups SET received = received + 1, "
     "complete = CASE WHEN received + 1 >= expected THEN 1 ELSE 0 END WHERE id = $1 "
     "RETURNING complete, account_id"},
    {"drop_older_days",
     "DELETE FROM backup_days WHERE backup_id IN "
     "(SELECT id FROM backups WHERE account_id = $1 AND id < $2)"},
    {"drop_older_backups", "DELETE FROM backups WHERE account_id = $1 AND id < $2"},
    {"newest_complete",
     "SELECT id, day_index, created_at, expected, header_pieces FROM backups "
     "WHERE account_id = $1 AND complete = 1 ORDER BY id DESC LIMIT 1"},
    {"days_of",
     "SELECT day_key, value FROM backup_days WHERE backup_id = $1 AND value IS NOT NULL "
     "ORDER BY position"},
    {"add_chat", "INSERT INTO chat(sender, text, posted_at) VALUES ($1, $2, $3)"},
    {"latest_chats", "SELECT sender, text, posted_at FROM chat ORDER BY id DESC LIMIT $1"},
    {"count_event",
     "INSERT INTO rate_counters(bucket, window_start, count) VALUES ($1, $2, 1) "
     "ON CONFLICT(bucket, window_start) DO UPDATE SET count = rate_counters.count + 1 "
     "RETURNING count"},
    {"events_in", "SELECT count FROM rate_counters WHERE bucket = $1 AND window_start = $2"},
};

// A text[] literal for unnest: each element quoted, '"' and '\' escaped.
std::string arrayLiteral(const std::vector<std::string>& items) {
    std::string literal = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) literal += ',';
        literal += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    literal += '}';
    return literal;
}

void dropOlderBackups(pqxx::work& work, std::int64_t accountId, std::int64_t backupId) {
    work.exec_prepared("drop_older_days", accountId, backupId);
    work.exec_prepared("drop_older_backups", accountId, backupId);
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
        for (const Prepared& statement : kStatements) first->prepare(statement.name, statement.sql);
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
    for (const Prepared& statement : kStatements) connection->prepare(statement.name, statement.sql);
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
        auto result = work.exec_prepared("create_account", email, name, passwordHash, now);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<Account> PostgresStore::findAccount(const std::string& email) {
    return withConnection<std::optional<Account>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared("find_account", email);
        if (result.empty()) return std::optional<Account>();
        return std::optional<Account>(Account{result[0][0].as<std::int64_t>(),
                                              result[0][1].as<std::string>(),
                                              result[0][2].as<std::string>()});
    });
}

bool PostgresStore::addSession(const std::string& token, const Session& session) {
    return withConnection<bool>([&](pqxx::connection& c) {
        pqxx::work work(c);
        auto result = work.exec_prepared("add_session", token, session.accountId, session.address,
                                         session.expiresAt);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<Session> PostgresStore::findSession(const std::string& token) {
    return withConnection<std::optional<Session>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared("find_session", token);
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
        auto result = work.exec_prepared("add_handle", dataId, handle.sessionToken, handle.backupId,
                                         static_cast<int>(handle.kind), expiresAt);
        work.commit();
        return result.affected_rows() == 1;
    });
}

std::optional<Handle> PostgresStore::findHandle(const std::string& dataId, std::int64_t now) {
    return withConnection<std::optional<Handle>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared("find_handle", dataId, now);
        if (result.empty()) return std::optional<Handle>();
        return std::optional<Handle>(Handle{result[0][0].as<std::int64_t>(),
                                            result[0][1].as<std::string>(),
                                            static_cast<HandleKind>(result[0][2].as<int>())});
    });
}

std::int64_t PostgresStore::createBackup(std::int64_t accountId, const std::string& index,
                                         const std::vector<std::string>& dayKeys,
                                         const std::string& headerPieces, std::int64_t now) {
    return withConnection<std::int64_t>([&](pqxx::connection& c) {
        pqxx::work work(c);
        int expected = static_cast<int>(dayKeys.size());
        auto id = work.exec_prepared1("create_backup", accountId, index, now, expected,
                                      expected == 0 ? 1 : 0, headerPieces)[0]
                      .as<std::int64_t>();
        if (expected > 0) work.exec_prepared("add_backup_days", id, arrayLiteral(dayKeys));
        if (expected == 0) dropOlderBackups(work, accountId, id);
        work.commit();
        return id;
    });
}

DayOutcome PostgresStore::addDay(std::int64_t backupId, const std::string& dayKey,
                                 const std::string& value) {
    return withConnection<DayOutcome>([&](pqxx::connection& c) {
        pqxx::work work(c);
        auto slot = work.exec_prepared("day_slot", backupId, dayKey);
        if (slot.empty()) return DayOutcome::NotListed;
        bool first = slot[0][0].as<bool>();
        work.exec_prepared("set_day", backupId, dayKey, value);
        DayOutcome outcome = DayOutcome::Stored;
        if (first) {
            auto counted = work.exec_prepared("count_day", backupId);
            if (!counted.empty() && counted[0][0].as<int>() != 0) {
                outcome = DayOutcome::Completed;
                dropOlderBackups(work, counted[0][1].as<std::int64_t>(), backupId);
            }
        }
        work.commit();
        return outcome;
    });
}

std::optional<Backup> PostgresStore::newestCompleteBackup(std::int64_t accountId) {
    return withConnection<std::optional<Backup>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared("newest_complete", accountId);
        if (result.empty()) return std::optional<Backup>();
        return std::optional<Backup>(Backup{
            result[0][0].as<std::int64_t>(), result[0][1].as<std::string>(),
            result[0][2].as<std::int64_t>(), result[0][3].as<int>(), result[0][4].as<std::string>()});
    });
}

std::vector<StoredDay> PostgresStore::daysOf(std::int64_t backupId) {
    return withConnection<std::vector<StoredDay>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        std::vector<StoredDay> days;
        for (const auto& row : work.exec_prepared("days_of", backupId)) {
            days.push_back({row[0].as<std::string>(), row[1].as<std::string>()});
        }
        return days;
    });
}

void PostgresStore::addChat(const ChatEntry& entry) {
    withConnection<void>([&](pqxx::connection& c) {
        pqxx::work work(c);
        work.exec_prepared("add_chat", entry.sender, entry.text, entry.postedAt);
        work.commit();
    });
}

std::vector<ChatEntry> PostgresStore::latestChats(int limit) {
    return withConnection<std::vector<ChatEntry>>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        std::vector<ChatEntry> entries;
        for (const auto& row : work.exec_prepared("latest_chats", limit)) {
            entries.push_back(
                {row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>()});
        }
        return entries;
    });
}

int PostgresStore::countEvent(const std::string& bucket, std::int64_t windowStart) {
    return withConnection<int>([&](pqxx::connection& c) {
        pqxx::work work(c);
        int count = work.exec_prepared1("count_event", bucket, windowStart)[0].as<int>();
        work.commit();
        return count;
    });
}

int PostgresStore::eventsIn(const std::string& bucket, std::int64_t windowStart) {
    return withConnection<int>([&](pqxx::connection& c) {
        pqxx::read_transaction work(c);
        auto result = work.exec_prepared("events_in", bucket, windowStart);
        return result.empty() ? 0 : result[0][0].as<int>();
    });
}

void PostgresStore::sweep(std::int64_t now, std::int64_t countersBefore,
                          std::int64_t abandonedBefore) {
    withConnection<void>([&](pqxx::connection& c) {
        pqxx::work work(c);
        work.exec_params("DELETE FROM sessions WHERE expires_at <= $1", now);
        work.exec_params("DELETE FROM handles WHERE expires_at <= $1", now);
        work.exec_params("DELETE FROM rate_counters WHERE window_start < $1", countersBefore);
        work.exec_params("DELETE FROM backup_days WHERE backup_id IN "
                         "(SELECT id FROM backups WHERE complete = 0 AND created_at < $1)",
                         abandonedBefore);
        work.exec_params("DELETE FROM backups WHERE complete = 0 AND created_at < $1",
                         abandonedBefore);
        work.exec("DELETE FROM chat WHERE id <= (SELECT id FROM chat ORDER BY id DESC "
                  "LIMIT 1 OFFSET 1000)");
        work.commit();
    });
}

}  // namespace nm::service
