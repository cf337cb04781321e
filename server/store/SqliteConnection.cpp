#include "store/SqliteConnection.h"

#include <sqlite3.h>

#include <string>

#include "store/Store.h"

namespace nm::service {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw StoreError("SQLite " + what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

SqliteConnection::SqliteConnection(const std::string& path, Mode mode) {
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                       : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    flags |= SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(path + " cannot be opened: " + message);
    }
    // Readers wait for the writer's checkpoint instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
}

SqliteConnection::~SqliteConnection() {
    for (sqlite3_stmt* statement : m_statements) sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

sqlite3_stmt* SqliteConnection::prepared(Query q) {
    sqlite3_stmt*& kept = m_statements[static_cast<std::size_t>(q)];
    if (kept) return kept;
    const std::string& sql = queryText(q, schema::Dialect::Sqlite);
    if (sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr) !=
        SQLITE_OK) {
        kept = nullptr;
        fail(m_db, std::string("cannot prepare ") + queryName(q));
    }
    return kept;
}

SqliteConnection::Rows SqliteConnection::queryOnce(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        fail(m_db, "cannot prepare \"" + sql + "\"");
    }
    return Rows(statement, m_db, true);
}

void SqliteConnection::bindValue(sqlite3_stmt* statement, int position, std::int64_t value) {
    sqlite3_bind_int64(statement, position, value);
}

void SqliteConnection::bindValue(sqlite3_stmt* statement, int position, const std::string& value) {
    sqlite3_bind_text(statement, position, value.data(), static_cast<int>(value.size()),
                      SQLITE_TRANSIENT);
}

void SqliteConnection::exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("SQLite cannot run \"" + text + "\": " + message);
    }
}

std::int64_t SqliteConnection::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

int SqliteConnection::changes() const { return sqlite3_changes(m_db); }

SqliteConnection::Rows::~Rows() {
    if (m_statement && m_owned) {
        sqlite3_finalize(m_statement);
    } else if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

bool SqliteConnection::Rows::next() {
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (rc == SQLITE_CONSTRAINT) throw StoreError("constraint");
    fail(m_db, "step failed");
}

std::int64_t SqliteConnection::Rows::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string SqliteConnection::Rows::text(int column) const {
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    int size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::string_view SqliteConnection::Rows::textView(int column) const {
    const unsigned char* text = sqlite3_column_text(m_statement, column);
    int size = sqlite3_column_bytes(m_statement, column);
    return text ? std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string_view();
}

bool SqliteConnection::Rows::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(SqliteConnection& db) : m_db(db) {
    m_db.exec("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (!m_done) sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    m_db.exec("COMMIT");
    m_done = true;
}

}  // namespace nm::service
