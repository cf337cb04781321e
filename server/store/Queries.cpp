#include "store/Queries.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nm::service {

namespace {

struct Definition {
    Query query;
    const char* name;
    const char* sql;             // both dialects, unless
    const char* postgres = nullptr;  // PostgreSQL needs its own text ("": none)
};

constexpr Definition kDefinitions[] = {
    {Query::CreateAccount, "create_account",
     "INSERT INTO accounts(email, name, password_hash, created_at) VALUES (?, ?, ?, ?) "
     "ON CONFLICT(email) DO NOTHING"},
    {Query::FindAccount, "find_account", "SELECT id, name, password_hash FROM accounts WHERE email = ?"},
    {Query::AddSession, "add_session",
     "INSERT INTO sessions(token, account_id, address, expires_at) VALUES (?, ?, ?, ?) "
     "ON CONFLICT(token) DO NOTHING"},
    {Query::FindSession, "find_session",
     "SELECT account_id, address, expires_at FROM sessions WHERE token = ?"},
    {Query::AddHandle, "add_handle",
     "INSERT INTO handles(data_id, session_token, backup_id, kind, expires_at) "
     "VALUES (?, ?, ?, ?, ?) ON CONFLICT(data_id) DO NOTHING"},
    {Query::FindHandle, "find_handle",
     "SELECT backup_id, session_token, kind FROM handles WHERE data_id = ? AND expires_at > ?"},
    // Always one row: the failures counted, and the handle and its session
    // where there are.
    {Query::LookUpDataId, "look_up_data_id",
     "SELECT h.backup_id, h.session_token, h.kind, s.account_id, s.address, s.expires_at, "
     "coalesce((SELECT count FROM rate_counters WHERE bucket = ? AND window_start = ?), 0) "
     "FROM (SELECT 1) AS one LEFT JOIN handles h ON h.data_id = ? AND h.expires_at > ? "
     "LEFT JOIN sessions s ON s.token = h.session_token"},
    {Query::CreateBackup, "create_backup",
     "INSERT INTO backups(account_id, day_index, created_at, expected, received, complete, header_pieces) "
     "VALUES (?, ?, ?, ?, 0, ?, ?) RETURNING id"},
    {Query::AddBackupDays, "add_backup_days",
     "INSERT INTO backup_days(backup_id, day_key, position) SELECT ?, value, key FROM json_each(?)",
     "INSERT INTO backup_days(backup_id, day_key, position) SELECT ?, key, position - 1 "
     "FROM json_array_elements_text(CAST(? AS json)) WITH ORDINALITY AS k(key, position)"},
    // PostgreSQL runs day writes of one backup side by side: the row lock
    // makes the first of two writes of a day the one that counts it.
    // 1 while the day has no value yet (an integer in both dialects).
    {Query::DaySlot, "day_slot",
     "SELECT CASE WHEN value IS NULL THEN 1 ELSE 0 END FROM backup_days WHERE backup_id = ? AND day_key = ?",
     "SELECT CASE WHEN value IS NULL THEN 1 ELSE 0 END FROM backup_days WHERE backup_id = ? AND day_key = ? "
     "FOR UPDATE"},
    {Query::SetDay, "set_day", "UPDATE backup_days SET value = ? WHERE backup_id = ? AND day_key = ?"},
    {Query::AddBackupProgress, "add_backup_progress",
     "INSERT INTO backup_progress(backup_id, expected, received) VALUES (?, ?, 0)"},
    // 1 when this day was the last one the backup awaited.
    {Query::CountDay, "count_day",
     "UPDATE backup_progress SET received = received + 1 WHERE backup_id = ? "
     "RETURNING CASE WHEN received >= expected THEN 1 ELSE 0 END"},
    {Query::MarkComplete, "mark_complete",
     "UPDATE backups SET received = expected, complete = 1 WHERE id = ? RETURNING account_id"},
    {Query::DropProgress, "drop_progress", "DELETE FROM backup_progress WHERE backup_id = ?"},
    {Query::DropOlderDays, "drop_older_days",
     "DELETE FROM backup_days WHERE backup_id IN "
     "(SELECT id FROM backups WHERE account_id = ? AND id < ?)"},
    {Query::DropOlderExtras, "drop_older_extras",
     "DELETE FROM backup_extras WHERE backup_id IN "
     "(SELECT id FROM backups WHERE account_id = ? AND id < ?)"},
    {Query::DropOlderBackups, "drop_older_backups",
     "DELETE FROM backups WHERE account_id = ? AND id < ?"},
    {Query::NewestComplete, "newest_complete",
     "SELECT id, day_index, created_at, expected, header_pieces FROM backups "
     "WHERE account_id = ? AND complete = 1 ORDER BY id DESC LIMIT 1"},
    // A day of a complete backup replaced: a restore under way must not
    // go on with pages of the new days after pages of the old.
    {Query::ReviseBackup, "revise_backup",
     "UPDATE backups SET revision = revision + 1 WHERE id = ? AND complete = 1"},
    // The revision, and the length of the restore reply: each day's value,
    // key and one '|', in bytes.
    {Query::PinDays, "pin_days",
     "SELECT b.revision, coalesce(sum(length(CAST(d.value AS BLOB)) + length(CAST(d.day_key AS BLOB)) + 1), 0) "
     "FROM backups b LEFT JOIN backup_days d ON d.backup_id = b.id AND d.value IS NOT NULL "
     "WHERE b.id = ? GROUP BY b.revision",
     "SELECT b.revision, coalesce(sum(octet_length(d.value) + octet_length(d.day_key) + 1), 0) "
     "FROM backups b LEFT JOIN backup_days d ON d.backup_id = b.id AND d.value IS NOT NULL "
     "WHERE b.id = ? GROUP BY b.revision"},
    {Query::DaysAfter, "days_after",
     "SELECT d.position, d.day_key, d.value FROM backup_days d JOIN backups b ON b.id = d.backup_id "
     "WHERE d.backup_id = ? AND b.revision = ? AND d.position > ? AND d.value IS NOT NULL "
     "ORDER BY d.position LIMIT ?"},
    // Only while the backup is kept: an extra arriving after a newer backup
    // replaced its own would otherwise stay behind for ever.
    {Query::SetExtra, "set_extra",
     "INSERT INTO backup_extras(backup_id, extra_key, value) "
     "SELECT id, ?, ? FROM backups WHERE id = ? "
     "ON CONFLICT(backup_id, extra_key) DO UPDATE SET value = excluded.value"},
    {Query::ExtrasOf, "extras_of",
     "SELECT extra_key, value FROM backup_extras WHERE backup_id = ? ORDER BY extra_key"},
    {Query::AddChat, "add_chat", "INSERT INTO chat(sender, text, posted_at) VALUES (?, ?, ?)"},
    {Query::LatestChats, "latest_chats",
     "SELECT sender, text, posted_at FROM chat ORDER BY id DESC LIMIT ?"},
    {Query::CountEvent, "count_event",
     "INSERT INTO rate_counters(bucket, window_start, count) VALUES (?, ?, 1) "
     "ON CONFLICT(bucket, window_start) DO UPDATE SET count = rate_counters.count + 1 "
     "RETURNING count"},
    // Check and count in one statement: no row comes back when the window
    // is full, so a burst can never slip past the limit between the two.
    {Query::TakeEvent, "take_event",
     "INSERT INTO rate_counters(bucket, window_start, count) VALUES (?, ?, 1) "
     "ON CONFLICT(bucket, window_start) DO UPDATE SET count = rate_counters.count + 1 "
     "WHERE rate_counters.count < ? RETURNING count"},
    {Query::ReturnEvent, "return_event",
     "UPDATE rate_counters SET count = count - 1 "
     "WHERE bucket = ? AND window_start = ? AND count > 0"},
    {Query::EventsIn, "events_in",
     "SELECT count FROM rate_counters WHERE bucket = ? AND window_start = ?"},
    {Query::DatabaseNow, "database_now", "SELECT CAST(strftime('%s', 'now') AS INTEGER)",
     "SELECT CAST(floor(extract(epoch FROM clock_timestamp())) AS BIGINT)"},
    {Query::SweepSessions, "sweep_sessions", "DELETE FROM sessions WHERE expires_at <= ?"},
    {Query::SweepHandles, "sweep_handles", "DELETE FROM handles WHERE expires_at <= ?"},
    // Remembered addresses (bucket "known:...") are kept longer.
    {Query::SweepCounters, "sweep_counters",
     "DELETE FROM rate_counters WHERE CASE WHEN substr(bucket, 1, 6) <> 'known:' "
     "THEN window_start < ? ELSE window_start < ? END"},
    {Query::SweepAbandonedDays, "sweep_abandoned_days",
     "DELETE FROM backup_days WHERE backup_id IN "
     "(SELECT id FROM backups WHERE complete = 0 AND created_at < ?)"},
    {Query::SweepAbandonedExtras, "sweep_abandoned_extras",
     "DELETE FROM backup_extras WHERE backup_id IN "
     "(SELECT id FROM backups WHERE complete = 0 AND created_at < ?)"},
    {Query::SweepAbandonedBackups, "sweep_abandoned_backups",
     "DELETE FROM backups WHERE complete = 0 AND created_at < ?"},
    {Query::SweepAbandonedProgress, "sweep_abandoned_progress",
     "DELETE FROM backup_progress WHERE backup_id NOT IN (SELECT id FROM backups WHERE complete = 0)"},
    // The chat keeps its newest thousand messages; the list shows fifty.
    {Query::SweepChat, "sweep_chat",
     "DELETE FROM chat WHERE id <= (SELECT id FROM chat ORDER BY id DESC LIMIT 1 OFFSET 1000)"},
    // PostgreSQL cannot prepare these (libpqxx's subtransaction makes its own).
    {Query::Savepoint, "savepoint", "SAVEPOINT one", ""},
    {Query::ReleaseSavepoint, "release_savepoint", "RELEASE one", ""},
    {Query::RollbackToSavepoint, "rollback_to_savepoint", "ROLLBACK TO one", ""},
};
static_assert(std::size(kDefinitions) == kQueryCount, "one definition for each Query");

const Definition& definitionOf(Query query) {
    const Definition& definition = kDefinitions[static_cast<std::size_t>(query)];
    return definition;
}

// '?' becomes $1, $2, ... (no statement holds a '?' inside a literal).
std::string numbered(const char* sql) {
    std::string out;
    int next = 0;
    for (const char* c = sql; *c; ++c) {
        if (*c == '?') {
            out += '$' + std::to_string(++next);
        } else {
            out += *c;
        }
    }
    return out;
}

struct Texts {
    Texts() {
        for (std::size_t i = 0; i < kQueryCount; ++i) {
            const Definition& d = kDefinitions[i];
            if (static_cast<std::size_t>(d.query) != i) {
                std::fprintf(stderr, "ninemoons-service: the statement table is out of order at %s\n", d.name);
                std::abort();
            }
            // PostgreSQL finds a prepared statement by its name alone.
            for (std::size_t j = 0; j < i; ++j) {
                if (std::strcmp(kDefinitions[j].name, d.name) == 0) {
                    std::fprintf(stderr, "ninemoons-service: two statements are named %s\n", d.name);
                    std::abort();
                }
            }
            sqlite[i] = d.sql;
            postgres[i] = numbered(d.postgres ? d.postgres : d.sql);
        }
    }
    std::array<std::string, kQueryCount> sqlite;
    std::array<std::string, kQueryCount> postgres;
};

const Texts& texts() {
    static const Texts made;
    return made;
}

}  // namespace

const char* queryName(Query query) { return definitionOf(query).name; }

const std::string& queryText(Query query, schema::Dialect dialect) {
    const Texts& t = texts();
    auto i = static_cast<std::size_t>(query);
    return dialect == schema::Dialect::Sqlite ? t.sqlite[i] : t.postgres[i];
}

std::string jsonArrayOf(const std::vector<std::string>& items) {
    std::string json = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) json += ',';
        json += '"';
        for (char c : items[i]) {
            auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                json += '\\';
                json += c;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                json += escaped;
            } else {
                json += c;
            }
        }
        json += '"';
    }
    json += ']';
    return json;
}

}  // namespace nm::service
