#include "store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/Schema.h"
#include "store/SqliteConnection.h"

namespace nm::service {

namespace {

// Written into the file header so that a later start tells our file from any
// other SQLite file and refuses to touch a stranger's.
constexpr int kApplicationId = 0x4E4D5356;  // "NMSV"

int queryInt(SqliteConnection& db, const char* sql) {
    auto rows = db.query(sql);
    return rows.next() ? static_cast<int>(rows.integer(0)) : 0;
}

void ensureFileIsOurs(SqliteConnection& db, const std::string& path) {
    int applicationId = queryInt(db, "PRAGMA application_id");
    int tables = queryInt(db, "SELECT count(*) FROM sqlite_master");
    if (applicationId != kApplicationId && (applicationId != 0 || tables != 0)) {
        throw StoreError(path + " is not a Nine Moons service database; it was left untouched");
    }
}

void migrate(SqliteConnection& db, const std::string& path) {
    SqliteTransaction transaction(db);
    db.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
    int version = queryInt(db, "SELECT coalesce(max(version), 0) FROM schema_version");
    if (version > kSchemaVersion) {
        throw StoreError(path + " was written by a newer service (schema " +
                         std::to_string(version) + "); this one knows up to " +
                         std::to_string(kSchemaVersion));
    }
    auto steps = schema::migrations(schema::Dialect::Sqlite);
    for (int v = version; v < kSchemaVersion; ++v) {
        for (std::string_view statement : steps[static_cast<std::size_t>(v)]) db.exec(statement);
    }
    if (version < kSchemaVersion) {
        db.exec("DELETE FROM schema_version");
        db.exec("INSERT INTO schema_version VALUES (" + std::to_string(kSchemaVersion) + ")");
        db.exec("PRAGMA application_id=" + std::to_string(kApplicationId));
    }
    transaction.commit();
}

}  // namespace

class SqliteStore::ReaderLease {
public:
    ReaderLease(SqliteStore& store, std::unique_ptr<SqliteConnection> db)
        : m_store(store), m_db(std::move(db)) {}
    ReaderLease(ReaderLease&&) = default;
    ~ReaderLease() {
        if (!m_db) return;
        std::lock_guard lock(m_store.m_readersMutex);
        m_store.m_idleReaders.push_back(std::move(m_db));
        m_store.m_readerFree.notify_one();
    }
    SqliteConnection* operator->() { return m_db.get(); }

private:
    SqliteStore& m_store;
    std::unique_ptr<SqliteConnection> m_db;
};

SqliteStore::SqliteStore(const std::string& path, int readers) : m_path(path) {
    // The file holds password hashes: readable by the service's user alone,
    // whatever the umask. SQLite gives its -wal and -shm the same mode.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw StoreError(path + " cannot be created or opened");
    ::fchmod(fd, 0600);
    ::close(fd);

    m_writer = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::ReadWrite);
    ensureFileIsOurs(*m_writer, path);
    m_writer->exec("PRAGMA journal_mode=WAL");
    m_writer->exec("PRAGMA synchronous=FULL");
    migrate(*m_writer, path);
    for (int i = 0; i < std::max(1, readers); ++i) {
        m_idleReaders.push_back(
            std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::ReadOnly));
    }
}

SqliteStore::~SqliteStore() = default;

SqliteStore::ReaderLease SqliteStore::reader() {
    std::unique_lock lock(m_readersMutex);
    m_readerFree.wait(lock, [&] { return !m_idleReaders.empty(); });
    auto db = std::move(m_idleReaders.back());
    m_idleReaders.pop_back();
    return ReaderLease(*this, std::move(db));
}

bool SqliteStore::createAccount(const std::string& email, const std::string& name,
                                const std::string& passwordHash, std::int64_t now) {
    std::lock_guard lock(m_writeMutex);
    return m_writer->run("INSERT INTO accounts(email, name, password_hash, created_at) "
                         "VALUES (?, ?, ?, ?) ON CONFLICT(email) DO NOTHING",
                         email, name, passwordHash, now) == 1;
}

std::optional<Account> SqliteStore::findAccount(const std::string& email) {
    auto db = reader();
    auto rows = db->query("SELECT id, name, password_hash FROM accounts WHERE email = ?", email);
    if (!rows.next()) return std::nullopt;
    return Account{rows.integer(0), rows.text(1), rows.text(2)};
}

bool SqliteStore::addSession(const std::string& token, const Session& session) {
    std::lock_guard lock(m_writeMutex);
    return m_writer->run("INSERT INTO sessions(token, account_id, address, expires_at) "
                         "VALUES (?, ?, ?, ?) ON CONFLICT(token) DO NOTHING",
                         token, session.accountId, session.address, session.expiresAt) == 1;
}

std::optional<Session> SqliteStore::findSession(const std::string& token) {
    auto db = reader();
    auto rows = db->query("SELECT account_id, address, expires_at FROM sessions WHERE token = ?",
                          token);
    if (!rows.next()) return std::nullopt;
    return Session{rows.integer(0), rows.text(1), rows.integer(2)};
}

bool SqliteStore::addHandle(const std::string& dataId, const Handle& handle,
                            std::int64_t expiresAt) {
    std::lock_guard lock(m_writeMutex);
    return m_writer->run("INSERT INTO handles(data_id, session_token, backup_id, kind, expires_at) "
                         "VALUES (?, ?, ?, ?, ?) ON CONFLICT(data_id) DO NOTHING",
                         dataId, handle.sessionToken, handle.backupId,
                         static_cast<int>(handle.kind), expiresAt) == 1;
}

std::optional<Handle> SqliteStore::findHandle(const std::string& dataId, std::int64_t now) {
    auto db = reader();
    auto rows = db->query("SELECT backup_id, session_token, kind FROM handles "
                          "WHERE data_id = ? AND expires_at > ?",
                          dataId, now);
    if (!rows.next()) return std::nullopt;
    return Handle{rows.integer(0), rows.text(1), static_cast<HandleKind>(rows.integer(2))};
}

std::int64_t SqliteStore::createBackup(std::int64_t accountId, const std::string& index,
                                       const std::vector<std::string>& dayKeys,
                                       const std::string& headerPieces, std::int64_t now) {
    std::lock_guard lock(m_writeMutex);
    SqliteTransaction transaction(*m_writer);
    int expected = static_cast<int>(dayKeys.size());
    m_writer->run("INSERT INTO backups(account_id, day_index, created_at, expected, received, "
                  "complete, header_pieces) VALUES (?, ?, ?, ?, 0, ?, ?)",
                  accountId, index, now, expected, expected == 0 ? 1 : 0, headerPieces);
    std::int64_t id = m_writer->lastInsertId();
    int position = 0;
    for (const std::string& key : dayKeys) {
        m_writer->run("INSERT INTO backup_days(backup_id, day_key, position) VALUES (?, ?, ?)", id,
                      key, position++);
    }
    if (expected == 0) {
        m_writer->run("DELETE FROM backup_days WHERE backup_id IN "
                      "(SELECT id FROM backups WHERE account_id = ? AND id < ?)",
                      accountId, id);
        m_writer->run("DELETE FROM backups WHERE account_id = ? AND id < ?", accountId, id);
    }
    transaction.commit();
    return id;
}

struct SqliteStore::PendingDay {
    PendingDay(std::int64_t backup, const std::string& key, const std::string& text)
        : backupId(backup), dayKey(key), value(text) {}
    std::int64_t backupId;
    const std::string& dayKey;
    const std::string& value;
    DayOutcome outcome = DayOutcome::NotListed;
    std::exception_ptr error;
    bool written = false;
};

DayOutcome SqliteStore::addDay(std::int64_t backupId, const std::string& dayKey,
                               const std::string& value) {
    PendingDay mine{backupId, dayKey, value};
    std::unique_lock lock(m_batchMutex);
    m_queuedDays.push_back(&mine);
    while (!mine.written) {
        if (m_writingBatch) {
            m_batchWritten.wait(lock);
            continue;
        }
        m_writingBatch = true;
        std::vector<PendingDay*> batch;
        batch.swap(m_queuedDays);
        lock.unlock();
        writeBatch(batch);
        lock.lock();
        for (PendingDay* day : batch) day->written = true;
        m_writingBatch = false;
        m_batchWritten.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
    return mine.outcome;
}

void SqliteStore::writeBatch(const std::vector<PendingDay*>& batch) {
    std::lock_guard lock(m_writeMutex);
    try {
        SqliteTransaction transaction(*m_writer);
        for (PendingDay* day : batch) {
            m_writer->exec("SAVEPOINT day");
            try {
                day->outcome = writeDay(day->backupId, day->dayKey, day->value);
                m_writer->exec("RELEASE day");
            } catch (...) {
                day->error = std::current_exception();
                m_writer->exec("ROLLBACK TO day");
                m_writer->exec("RELEASE day");
            }
        }
        transaction.commit();
    } catch (...) {
        // Nothing of the batch was stored: every day in it has failed.
        for (PendingDay* day : batch) day->error = std::current_exception();
    }
}

DayOutcome SqliteStore::writeDay(std::int64_t backupId, const std::string& dayKey,
                                 const std::string& value) {
    bool first = false;
    {
        auto rows = m_writer->query(
            "SELECT value IS NULL FROM backup_days WHERE backup_id = ? AND day_key = ?", backupId,
            dayKey);
        if (!rows.next()) return DayOutcome::NotListed;
        first = rows.integer(0) != 0;
    }
    m_writer->run("UPDATE backup_days SET value = ? WHERE backup_id = ? AND day_key = ?", value,
                  backupId, dayKey);
    if (!first) return DayOutcome::Stored;
    std::int64_t accountId = 0;
    {
        auto rows = m_writer->query(
            "UPDATE backups SET received = received + 1, "
            "complete = CASE WHEN received + 1 >= expected THEN 1 ELSE 0 END WHERE id = ? "
            "RETURNING complete, account_id",
            backupId);
        if (!rows.next() || rows.integer(0) == 0) return DayOutcome::Stored;
        accountId = rows.integer(1);
    }
    m_writer->run("DELETE FROM backup_days WHERE backup_id IN "
                  "(SELECT id FROM backups WHERE account_id = ? AND id < ?)",
                  accountId, backupId);
    m_writer->run("DELETE FROM backups WHERE account_id = ? AND id < ?", accountId, backupId);
    return DayOutcome::Completed;
}

std::optional<Backup> SqliteStore::newestCompleteBackup(std::int64_t accountId) {
    auto db = reader();
    auto rows = db->query("SELECT id, day_index, created_at, expected, header_pieces FROM backups "
                          "WHERE account_id = ? AND complete = 1 ORDER BY id DESC LIMIT 1",
                          accountId);
    if (!rows.next()) return std::nullopt;
    return Backup{rows.integer(0), rows.text(1), rows.integer(2), static_cast<int>(rows.integer(3)), rows.text(4)};
}

std::vector<StoredDay> SqliteStore::daysOf(std::int64_t backupId) {
    auto db = reader();
    auto rows = db->query("SELECT day_key, value FROM backup_days "
                          "WHERE backup_id = ? AND value IS NOT NULL ORDER BY position",
                          backupId);
    std::vector<StoredDay> days;
    while (rows.next()) days.push_back({rows.text(0), rows.text(1)});
    return days;
}

void SqliteStore::addChat(const ChatEntry& entry) {
    std::lock_guard lock(m_writeMutex);
    m_writer->run("INSERT INTO chat(sender, text, posted_at) VALUES (?, ?, ?)", entry.sender,
                  entry.text, entry.postedAt);
}

std::vector<ChatEntry> SqliteStore::latestChats(int limit) {
    auto db = reader();
    auto rows =
        db->query("SELECT sender, text, posted_at FROM chat ORDER BY id DESC LIMIT ?", limit);
    std::vector<ChatEntry> entries;
    while (rows.next()) entries.push_back({rows.text(0), rows.text(1), rows.integer(2)});
    return entries;
}

int SqliteStore::countEvent(const std::string& bucket, std::int64_t windowStart) {
    std::lock_guard lock(m_writeMutex);
    auto rows = m_writer->query(
        "INSERT INTO rate_counters(bucket, window_start, count) VALUES (?, ?, 1) "
        "ON CONFLICT(bucket, window_start) DO UPDATE SET count = count + 1 RETURNING count",
        bucket, windowStart);
    int count = rows.next() ? static_cast<int>(rows.integer(0)) : 0;
    while (rows.next()) {
    }
    return count;
}

int SqliteStore::eventsIn(const std::string& bucket, std::int64_t windowStart) {
    auto db = reader();
    auto rows = db->query("SELECT count FROM rate_counters WHERE bucket = ? AND window_start = ?",
                          bucket, windowStart);
    return rows.next() ? static_cast<int>(rows.integer(0)) : 0;
}

void SqliteStore::sweep(std::int64_t now, std::int64_t countersBefore,
                        std::int64_t abandonedBefore) {
    std::lock_guard lock(m_writeMutex);
    SqliteTransaction transaction(*m_writer);
    m_writer->run("DELETE FROM sessions WHERE expires_at <= ?", now);
    m_writer->run("DELETE FROM handles WHERE expires_at <= ?", now);
    m_writer->run("DELETE FROM rate_counters WHERE window_start < ?", countersBefore);
    m_writer->run("DELETE FROM backup_days WHERE backup_id IN "
                  "(SELECT id FROM backups WHERE complete = 0 AND created_at < ?)",
                  abandonedBefore);
    m_writer->run("DELETE FROM backups WHERE complete = 0 AND created_at < ?", abandonedBefore);
    // The chat keeps its newest thousand messages; the list shows fifty.
    m_writer->run("DELETE FROM chat WHERE id <= (SELECT id FROM chat ORDER BY id DESC "
                  "LIMIT 1 OFFSET 1000)");
    transaction.commit();
}

}  // namespace nm::service
