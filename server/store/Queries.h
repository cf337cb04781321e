#pragma once
// Every statement the stores run, written once: SQLite and PostgreSQL read
// the same text (with '?' for each value, numbered $1, $2... for
// PostgreSQL), and where the two dialects differ the entry carries both.
// A connection prepares a statement the first time it is used and finds it
// again by its Query, so each is parsed once per connection.
//
//   auto rows = db.query(Query::FindAccount, email);        // SQLite
//   work.exec_prepared(queryName(Query::FindAccount), email);  // PostgreSQL
//
// A new column of a table (the backups row, say) means a migration in
// Schema.cpp, the statements here that read or write it and, for a read, the
// function below that takes its row apart.
//
// Pure data; any thread.
#include <cstddef>
#include <string>
#include <vector>

#include "store/Schema.h"
#include "store/Store.h"

namespace nm::service {

enum class Query {
    CreateAccount,
    FindAccount,
    AddSession,
    FindSession,
    AddHandle,
    FindHandle,
    LookUpDataId,
    CreateBackup,
    AddBackupDays,  // the keys as one JSON array of strings, in index order
    DaySlot,
    SetDay,
    AddBackupProgress,
    CountDay,
    MarkComplete,
    DropProgress,
    DropOlderDays,
    DropOlderExtras,
    DropOlderBackups,
    NewestComplete,
    ReviseBackup,
    PinDays,
    DaysAfter,
    SetExtra,
    ExtrasOf,
    AddChat,
    LatestChats,
    CountEvent,
    TakeEvent,
    ReturnEvent,
    EventsIn,
    DatabaseNow,
    SweepSessions,
    SweepHandles,
    SweepCounters,
    SweepAbandonedDays,
    SweepAbandonedExtras,
    SweepAbandonedBackups,
    SweepAbandonedProgress,
    SweepChat,
    // The savepoint of each write in a group commit (SQLite).
    Savepoint,
    ReleaseSavepoint,
    RollbackToSavepoint,
};
inline constexpr std::size_t kQueryCount = static_cast<std::size_t>(Query::RollbackToSavepoint) + 1;

// The statement's name: what PostgreSQL prepares it as.
const char* queryName(Query query);
// Its text in `dialect`; empty when the dialect has no use for it.
const std::string& queryText(Query query, schema::Dialect dialect);

// How the rows of the reads are taken apart, in the order their statements
// name the columns; `Row` is either store's row (integer(i), text(i),
// isNull(i)).
struct AccountOf {  // FindAccount
    template <typename Row>
    Account operator()(const Row& row) const { return {row.integer(0), row.text(1), row.text(2)}; }
};
struct SessionOf {  // FindSession
    template <typename Row>
    Session operator()(const Row& row) const { return {row.integer(0), row.text(1), row.integer(2)}; }
};
struct HandleOf {  // FindHandle
    template <typename Row>
    Handle operator()(const Row& row) const {
        return {row.integer(0), row.text(1), static_cast<HandleKind>(row.integer(2))};
    }
};
struct DataIdLookupOf {  // LookUpDataId: the failures, and the handle and its session where there are
    template <typename Row>
    DataIdLookup operator()(const Row& row) const {
        DataIdLookup found;
        found.lookupFailures = static_cast<int>(row.integer(6));
        if (!row.isNull(0)) found.handle = HandleOf{}(row);
        if (!row.isNull(3)) found.session = Session{row.integer(3), row.text(4), row.integer(5)};
        return found;
    }
};
struct BackupOf {  // NewestComplete
    template <typename Row>
    Backup operator()(const Row& row) const {
        return {row.integer(0), row.text(1), row.integer(2), static_cast<int>(row.integer(3)), row.text(4)};
    }
};
struct DaysPinOf {  // PinDays
    template <typename Row>
    Store::DaysPin operator()(const Row& row) const { return {row.integer(0), row.integer(1)}; }
};
struct ExtraOf {  // ExtrasOf
    template <typename Row>
    StoredExtra operator()(const Row& row) const { return {row.text(0), row.text(1)}; }
};
struct ChatEntryOf {  // LatestChats
    template <typename Row>
    ChatEntry operator()(const Row& row) const { return {row.text(0), row.text(1), row.integer(2)}; }
};
struct CountOf {  // EventsIn
    template <typename Row>
    int operator()(const Row& row) const { return static_cast<int>(row.integer(0)); }
};

// A JSON array of the given strings, for AddBackupDays.
std::string jsonArrayOf(const std::vector<std::string>& items);

}  // namespace nm::service
