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
// Schema.cpp and the statements here that read or write it.
//
// Pure data; any thread.
#include <cstddef>
#include <string>
#include <vector>

#include "store/Schema.h"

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

// A JSON array of the given strings, for AddBackupDays.
std::string jsonArrayOf(const std::vector<std::string>& items);

}  // namespace nm::service
