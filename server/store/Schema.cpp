#include "store/Schema.h"

namespace nm::service::schema {

std::vector<std::vector<std::string_view>> migrations(Dialect dialect) {
    const bool sqlite = dialect == Dialect::Sqlite;
    std::string_view accounts =
        sqlite ? "CREATE TABLE accounts(id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
                 "name TEXT NOT NULL, password_hash TEXT NOT NULL, created_at BIGINT NOT NULL)"
               : "CREATE TABLE accounts(id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 "email TEXT NOT NULL UNIQUE, name TEXT NOT NULL, password_hash TEXT NOT NULL, "
                 "created_at BIGINT NOT NULL)";
    std::string_view backups =
        sqlite ? "CREATE TABLE backups(id INTEGER PRIMARY KEY, account_id BIGINT NOT NULL, "
                 "day_index TEXT NOT NULL, created_at BIGINT NOT NULL, expected INTEGER NOT NULL, "
                 "received INTEGER NOT NULL, complete INTEGER NOT NULL)"
               : "CREATE TABLE backups(id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 "account_id BIGINT NOT NULL, day_index TEXT NOT NULL, created_at BIGINT NOT NULL, "
                 "expected INTEGER NOT NULL, received INTEGER NOT NULL, complete INTEGER NOT NULL)";
    std::string_view chat =
        sqlite ? "CREATE TABLE chat(id INTEGER PRIMARY KEY, sender TEXT NOT NULL, "
                 "text TEXT NOT NULL, posted_at BIGINT NOT NULL)"
               : "CREATE TABLE chat(id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                 "sender TEXT NOT NULL, text TEXT NOT NULL, posted_at BIGINT NOT NULL)";
    return {{
        accounts,
        "CREATE TABLE sessions(token TEXT PRIMARY KEY, account_id BIGINT NOT NULL, "
        "address TEXT NOT NULL, expires_at BIGINT NOT NULL)",
        "CREATE TABLE handles(data_id TEXT PRIMARY KEY, session_token TEXT NOT NULL, "
        "backup_id BIGINT NOT NULL, kind INTEGER NOT NULL, expires_at BIGINT NOT NULL)",
        backups,
        "CREATE INDEX backups_by_account ON backups(account_id, complete, id)",
        // value stays NULL until the day arrives; position is the index order.
        "CREATE TABLE backup_days(backup_id BIGINT NOT NULL, day_key TEXT NOT NULL, "
        "position INTEGER NOT NULL, value TEXT, PRIMARY KEY(backup_id, day_key))",
        chat,
        "CREATE TABLE rate_counters(bucket TEXT NOT NULL, window_start BIGINT NOT NULL, "
        "count INTEGER NOT NULL, PRIMARY KEY(bucket, window_start))",
    }, {
        // Version 2: the count of days received moves to a small row of its
        // own. A backups row holds the whole index (36 KB for ten years),
        // and every update of a row rewrites all of it: counting each day
        // there wrote ten pages a day.
        "CREATE TABLE backup_progress(backup_id BIGINT PRIMARY KEY, expected INTEGER NOT NULL, "
        "received INTEGER NOT NULL)",
        "INSERT INTO backup_progress(backup_id, expected, received) "
        "SELECT id, expected, received FROM backups WHERE complete = 0",
    }, {
        // Version 3: the restore header gives back pieces 1 to 4 of the
        // backup header as they were sent.
        "ALTER TABLE backups ADD COLUMN header_pieces TEXT NOT NULL DEFAULT ''",
    }, {
        // Version 4: the app's tool texts (kick and contraction sessions,
        // reminders) travel beside the days, one row per backup and key.
        "CREATE TABLE backup_extras(backup_id BIGINT NOT NULL, extra_key TEXT NOT NULL, "
        "value TEXT NOT NULL, PRIMARY KEY(backup_id, extra_key))",
    }, {
        // Version 5: a restore is sent page by page, each page read on its
        // own. The revision tells a page that the days it continues were
        // replaced meanwhile; the index finds each page without sorting
        // the whole backup again.
        "ALTER TABLE backups ADD COLUMN revision BIGINT NOT NULL DEFAULT 0",
        "CREATE INDEX backup_days_in_order ON backup_days(backup_id, position)",
    }};
}

}  // namespace nm::service::schema
