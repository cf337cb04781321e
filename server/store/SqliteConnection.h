#pragma once
// A thin layer over one sqlite3 connection: the statements of Queries.h
// prepared on first use and kept under their Query, values bound by
// position, failures thrown as StoreError.
//
//   auto rows = db.query(Query::FindAccount, email);
//   while (rows.next()) use(rows.text(0));
//
// Threading: one thread at a time per connection.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/Queries.h"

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
        // `owned`: a one-off statement, finalized instead of kept.
        Rows(sqlite3_stmt* statement, sqlite3* db, bool owned = false)
            : m_statement(statement), m_db(db), m_owned(owned) {}
        Rows(Rows&& other) noexcept
            : m_statement(other.m_statement), m_db(other.m_db), m_owned(other.m_owned) {
            other.m_statement = nullptr;
        }
        ~Rows();
        bool next();  // steps; false when done
        std::int64_t integer(int column) const;
        std::string text(int column) const;
        std::string_view textView(int column) const;  // valid until the next step
        bool isNull(int column) const;

    private:
        sqlite3_stmt* m_statement;
        sqlite3* m_db;
        bool m_owned;
    };

    template <typename... Values>
    Rows query(Query q, const Values&... values) {
        sqlite3_stmt* statement = prepared(q);
        int position = 1;
        (bindValue(statement, position++, values), ...);
        return Rows(statement, m_db);
    }
    // Runs a statement to its end and returns the rows it changed.
    template <typename... Values>
    int run(Query q, const Values&... values) {
        Rows rows = query(q, values...);
        while (rows.next()) {
        }
        return changes();
    }
    void exec(std::string_view sql);  // unprepared, for schema and pragmas
    Rows queryOnce(const std::string& sql);  // unprepared and not kept
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3_stmt* prepared(Query q);
    static void bindValue(sqlite3_stmt* statement, int position, std::int64_t value);
    static void bindValue(sqlite3_stmt* statement, int position, int value) {
        bindValue(statement, position, static_cast<std::int64_t>(value));
    }
    static void bindValue(sqlite3_stmt* statement, int position, const std::string& value);

    sqlite3* m_db = nullptr;
    std::array<sqlite3_stmt*, kQueryCount> m_statements{};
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
