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

int queryInt(SqliteConnection& db, const std::string& sql) {
    auto rows = db.queryOnce(sql);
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

void SqliteStore::write(const std::function<void(SqliteConnection&)>& work) {
    m_writes.run(work, [this](const std::vector<Writes::Pending*>& batch) {
        std::lock_guard lock(m_writeMutex);
        // Almost every batch fails nowhere: it runs without a savepoint for
        // each write (three statements fewer a day). Only a batch in which a
        // write failed runs again, with them, so that the failed one fails
        // alone; a write alone in its batch needs none either way.
        try {
            SqliteTransaction transaction(*m_writer);
            for (Writes::Pending* item : batch) item->write(*m_writer);
            transaction.commit();
            return;
        } catch (...) {
            if (batch.size() == 1) {
                batch.front()->error = std::current_exception();
                return;
            }
        }
        SqliteTransaction transaction(*m_writer);
        for (Writes::Pending* item : batch) {
            m_writer->run(Query::Savepoint);
            try {
                item->write(*m_writer);
                m_writer->run(Query::ReleaseSavepoint);
            } catch (...) {
                item->error = std::current_exception();
                m_writer->run(Query::RollbackToSavepoint);
                m_writer->run(Query::ReleaseSavepoint);
            }
        }
        transaction.commit();
    });
}

bool SqliteStore::createAccount(const std::string& email, const std::string& name,
                                const std::string& passwordHash, std::int64_t now) {
    bool created = false;
    write([&](SqliteConnection& db) {
        created = db.run(Query::CreateAccount, email, name, passwordHash, now) == 1;
    });
    return created;
}

std::optional<Account> SqliteStore::findAccount(const std::string& email) {
    auto db = reader();
    auto rows = db->query(Query::FindAccount, email);
    if (!rows.next()) return std::nullopt;
    return Account{rows.integer(0), rows.text(1), rows.text(2)};
}

bool SqliteStore::addSession(const std::string& token, const Session& session) {
    bool added = false;
    write([&](SqliteConnection& db) {
        added = db.run(Query::AddSession, token, session.accountId, session.address, session.expiresAt) == 1;
    });
    return added;
}

std::optional<Session> SqliteStore::findSession(const std::string& token) {
    auto db = reader();
    auto rows = db->query(Query::FindSession, token);
    if (!rows.next()) return std::nullopt;
    return Session{rows.integer(0), rows.text(1), rows.integer(2)};
}

bool SqliteStore::addHandle(const std::string& dataId, const Handle& handle,
                            std::int64_t expiresAt) {
    bool added = false;
    write([&](SqliteConnection& db) {
        added = db.run(Query::AddHandle, dataId, handle.sessionToken, handle.backupId,
                       static_cast<int>(handle.kind), expiresAt) == 1;
    });
    return added;
}

std::optional<Handle> SqliteStore::findHandle(const std::string& dataId, std::int64_t now) {
    auto db = reader();
    auto rows = db->query(Query::FindHandle, dataId, now);
    if (!rows.next()) return std::nullopt;
    return Handle{rows.integer(0), rows.text(1), static_cast<HandleKind>(rows.integer(2))};
}

DataIdLookup SqliteStore::lookUpDataId(const std::string& dataId, std::int64_t now,
                                       const std::string& failureBucket, std::int64_t windowStart) {
    auto db = reader();
    auto rows = db->query(Query::LookUpDataId, failureBucket, windowStart, dataId, now);
    DataIdLookup found;
    if (!rows.next()) return found;
    found.lookupFailures = static_cast<int>(rows.integer(6));
    if (!rows.isNull(0)) {
        found.handle = Handle{rows.integer(0), rows.text(1), static_cast<HandleKind>(rows.integer(2))};
    }
    if (!rows.isNull(3)) found.session = Session{rows.integer(3), rows.text(4), rows.integer(5)};
    return found;
}

namespace {

void dropOlderBackups(SqliteConnection& db, std::int64_t accountId, std::int64_t backupId) {
    db.run(Query::DropOlderDays, accountId, backupId);
    db.run(Query::DropOlderExtras, accountId, backupId);
    db.run(Query::DropOlderBackups, accountId, backupId);
}

DayOutcome writeDay(SqliteConnection& db, std::int64_t backupId, const std::string& dayKey,
                    const std::string& value) {
    bool first = false;
    {
        auto rows = db.query(Query::DaySlot, backupId, dayKey);
        if (!rows.next()) return DayOutcome::NotListed;
        first = rows.integer(0) != 0;
    }
    db.run(Query::SetDay, value, backupId, dayKey);
    if (!first) {
        db.run(Query::ReviseBackup, backupId);
        return DayOutcome::Stored;
    }
    {
        auto rows = db.query(Query::CountDay, backupId);
        bool last = rows.next() && rows.integer(0) != 0;
        while (rows.next()) {
        }
        if (!last) return DayOutcome::Stored;
    }
    std::int64_t accountId = 0;
    {
        auto rows = db.query(Query::MarkComplete, backupId);
        if (!rows.next()) throw StoreError("SQLite lost a backup being completed");
        accountId = rows.integer(0);
        while (rows.next()) {
        }
    }
    db.run(Query::DropProgress, backupId);
    dropOlderBackups(db, accountId, backupId);
    return DayOutcome::Completed;
}

}  // namespace

std::int64_t SqliteStore::createBackup(std::int64_t accountId, const std::string& index,
                                       const std::vector<std::string>& dayKeys,
                                       const std::string& headerPieces, std::int64_t now) {
    std::int64_t id = 0;
    write([&](SqliteConnection& db) {
        int expected = static_cast<int>(dayKeys.size());
        {
            auto rows = db.query(Query::CreateBackup, accountId, index, now, expected, expected == 0 ? 1 : 0,
                                 headerPieces);
            if (!rows.next()) throw StoreError("SQLite gave no id for a new backup");
            id = rows.integer(0);
            while (rows.next()) {
            }
        }
        if (expected > 0) {
            db.run(Query::AddBackupDays, id, jsonArrayOf(dayKeys));
            db.run(Query::AddBackupProgress, id, expected);
        }
        if (expected == 0) dropOlderBackups(db, accountId, id);
    });
    return id;
}

DayOutcome SqliteStore::addDay(std::int64_t backupId, const std::string& dayKey,
                               const std::string& value) {
    DayOutcome outcome = DayOutcome::NotListed;
    write([&](SqliteConnection& db) { outcome = writeDay(db, backupId, dayKey, value); });
    return outcome;
}

std::optional<Backup> SqliteStore::newestCompleteBackup(std::int64_t accountId) {
    auto db = reader();
    auto rows = db->query(Query::NewestComplete, accountId);
    if (!rows.next()) return std::nullopt;
    return Backup{rows.integer(0), rows.text(1), rows.integer(2), static_cast<int>(rows.integer(3)), rows.text(4)};
}

std::optional<Store::DaysPin> SqliteStore::pinDays(std::int64_t backupId) {
    auto db = reader();
    auto rows = db->query(Query::PinDays, backupId);
    if (!rows.next()) return std::nullopt;
    return DaysPin{rows.integer(0), rows.integer(1)};
}

void SqliteStore::forEachDayAfter(std::int64_t backupId, std::int64_t revision, std::int64_t afterPosition,
                                  int most, const PagedDayVisitor& visit) {
    auto db = reader();
    auto rows = db->query(Query::DaysAfter, backupId, revision, afterPosition, most);
    while (rows.next()) {
        if (!visit(rows.integer(0), rows.textView(1), rows.textView(2))) break;
    }
}

bool SqliteStore::setExtra(std::int64_t backupId, const std::string& key, const std::string& value) {
    bool stored = false;
    write([&](SqliteConnection& db) { stored = db.run(Query::SetExtra, key, value, backupId) == 1; });
    return stored;
}

std::vector<StoredExtra> SqliteStore::extrasOf(std::int64_t backupId) {
    auto db = reader();
    auto rows = db->query(Query::ExtrasOf, backupId);
    std::vector<StoredExtra> extras;
    while (rows.next()) extras.push_back({rows.text(0), rows.text(1)});
    return extras;
}

void SqliteStore::addChat(const ChatEntry& entry) {
    write([&](SqliteConnection& db) { db.run(Query::AddChat, entry.sender, entry.text, entry.postedAt); });
}

std::vector<ChatEntry> SqliteStore::latestChats(int limit) {
    auto db = reader();
    auto rows = db->query(Query::LatestChats, limit);
    std::vector<ChatEntry> entries;
    while (rows.next()) entries.push_back({rows.text(0), rows.text(1), rows.integer(2)});
    return entries;
}

int SqliteStore::countEvent(const std::string& bucket, std::int64_t windowStart) {
    int count = 0;
    write([&](SqliteConnection& db) {
        auto rows = db.query(Query::CountEvent, bucket, windowStart);
        count = rows.next() ? static_cast<int>(rows.integer(0)) : 0;
        while (rows.next()) {
        }
    });
    return count;
}

bool SqliteStore::takeEvent(const std::string& bucket, std::int64_t windowStart, int limit) {
    bool taken = false;
    write([&](SqliteConnection& db) {
        auto rows = db.query(Query::TakeEvent, bucket, windowStart, limit);
        taken = rows.next();
        while (rows.next()) {
        }
    });
    return taken;
}

void SqliteStore::returnEvent(const std::string& bucket, std::int64_t windowStart) {
    write([&](SqliteConnection& db) { db.run(Query::ReturnEvent, bucket, windowStart); });
}

int SqliteStore::eventsIn(const std::string& bucket, std::int64_t windowStart) {
    auto db = reader();
    auto rows = db->query(Query::EventsIn, bucket, windowStart);
    return rows.next() ? static_cast<int>(rows.integer(0)) : 0;
}

std::int64_t SqliteStore::databaseNow() {
    auto db = reader();
    auto rows = db->query(Query::DatabaseNow);
    if (!rows.next()) throw StoreError("SQLite gave no time");
    return rows.integer(0);
}

void SqliteStore::sweep(const SweepBefore& before) {
    write([&](SqliteConnection& db) {
        db.run(Query::SweepSessions, before.now);
        db.run(Query::SweepHandles, before.now);
        db.run(Query::SweepCounters, before.counters, before.knownAddresses);
        db.run(Query::SweepAbandonedDays, before.abandoned);
        db.run(Query::SweepAbandonedExtras, before.abandoned);
        db.run(Query::SweepAbandonedBackups, before.abandoned);
        db.run(Query::SweepAbandonedProgress);
        db.run(Query::SweepChat);
    });
}

}  // namespace nm::service
