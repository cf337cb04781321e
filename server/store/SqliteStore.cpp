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
    m_writes.run(work, [this](const std::vector<Writes::Pending*>& batch) { writeBatch(batch); });
}

void SqliteStore::writeBatch(const std::vector<Writes::Pending*>& batch) {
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
}

namespace {

// The table's statements on the writer, for the writes of several statements.
struct SqliteStatements {
    SqliteConnection& db;
    template <typename... Values>
    void run(Query query, const Values&... values) {
        db.run(query, values...);
    }
    template <typename... Values>
    std::optional<std::int64_t> first(Query query, const Values&... values) {
        auto rows = db.query(query, values...);
        std::optional<std::int64_t> value;
        if (rows.next()) value = rows.integer(0);
        // A write is done only when stepped to its end.
        while (rows.next()) {
        }
        return value;
    }
};

}  // namespace

struct SqliteStore::Access {
    SqliteStore& store;

    template <typename... Values>
    int changedRows(Query query, const Values&... values) {
        int changed = 0;
        store.write([&](SqliteConnection& db) { changed = db.run(query, values...); });
        return changed;
    }

    template <typename Visit, typename... Values>
    void readRows(Query query, Visit visit, const Values&... values) {
        auto db = store.reader();
        auto rows = db->query(query, values...);
        while (rows.next() && visit(rows)) {
        }
    }

    template <typename Visit, typename... Values>
    void writeRows(Query query, Visit visit, const Values&... values) {
        store.write([&](SqliteConnection& db) {
            auto rows = db.query(query, values...);
            bool more = true;
            while (rows.next()) {
                // Stepped to its end even when the rest is not wanted: the
                // write is done only then.
                if (more) more = visit(rows);
            }
        });
    }

    template <typename Steps>
    void inOneWrite(Steps steps) {
        store.write([&](SqliteConnection& db) {
            SqliteStatements statements{db};
            steps(statements);
        });
    }

    // A day goes in the next group commit like any other write.
    template <typename Steps>
    void inDayWrite(Steps steps) {
        inOneWrite(steps);
    }
};

void SqliteStore::submitDay(std::int64_t backupId, std::string dayKey, std::string value, DayDone done) {
    // The outcome lives with the write, which the group commit keeps until
    // its `done` has been called.
    auto outcome = std::make_shared<DayOutcome>(DayOutcome::NotListed);
    m_writes.submit(
        [outcome, backupId, dayKey = std::move(dayKey), value = std::move(value)](SqliteConnection& db) {
            SqliteStatements statements{db};
            *outcome = writeBackupDay(statements, backupId, dayKey, value);
        },
        [outcome, done = std::move(done)](std::exception_ptr error) { done(*outcome, error); },
        [this](const std::vector<Writes::Pending*>& batch) { writeBatch(batch); });
}

template class SqlStore<SqliteStore>;

}  // namespace nm::service
