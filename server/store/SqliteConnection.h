#pragma once
// A thin layer over one sqlite3 connection: statements prepared once and
// kept, values bound by position, failures thrown as StoreError.
//
//   auto rows = db.query("SELECT name FROM accounts WHERE email = ?", email);
//   while (rows.next()) use(rows.text(0));
//
// Threading: one thread at a time per connection.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace nm::service {

class SqliteConnection {
public:
    enum class Mode { ReadWrite, ReadOnly };
    SqliteConnection(const std::string& path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // A running statement; reset when it goes out of scope.
    class Rows {
    public:
        explicit Rows(sqlite3_stmt* statement, sqlite3* db) : m_statement(statement), m_db(db) {}
        Rows(Rows&& other) noexcept : m_statement(other.m_statement), m_db(other.m_db) {
            other.m_statement = nullptr;
        }
        ~Rows();
        bool next();  // steps; false when done
        std::int64_t integer(int column) const;
        std::string text(int column) const;
        bool isNull(int column) const;

    private:
        sqlite3_stmt* m_statement;
        sqlite3* m_db;
    };

    template <typename... Values>
    Rows query(const char* sql, const Values&... values) {
        sqlite3_stmt* statement = prepared(sql);
        int position = 1;
        (bindValue(statement, position++, values), ...);
        return Rows(statement, m_db);
    }
    // Runs a statement to its end and returns the rows it changed.
    template <typename... Values>
    int run(const char* sql, const Values&... values) {
        Rows rows = query(sql, values...);
        while (rows.next()) {
        }
        return changes();
    }
    void exec(std::string_view sql);  // unprepared, for schema and pragmas
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepared(const char* sql);
    static void bindValue(sqlite3_stmt* statement, int position, std::int64_t value);
    static void bindValue(sqlite3_stmt* statement, int position, int value) {
        bindValue(statement, position, static_cast<std::int64_t>(value));
    }
    static void bindValue(sqlite3_stmt* statement, int position, const std::string& value);

    sqlite3* m_db = nullptr;
    std::map<const char*, sqlite3_stmt*> m_statements;  // keyed by the literal's address
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& db);
    ~SqliteTransaction();
    void commit();

private:
    SqliteConnection& m_db;
    bool m_done = false;
};

}  // namespace nm::service
