#pragma once
// SqlStore: the operations of Store that both databases run alike, written
// once: which statements of the table (Queries.h) run, with which values, in
// what order, and how a read's row becomes the answer. Each store says only
// how it reaches its database, in a nested class Access that it declares in
// its header and defines in its own file, over a reference to the store:
//
//   int changedRows(Query, values...);        one write in its own transaction: the rows it changed
//   void readRows(Query, visit, values...);   one read: visit(row) for each row until it says false
//   void writeRows(Query, visit, values...);  one write that returns rows, each visited likewise
//   void inOneWrite(steps);                   steps(statements) in one transaction of its own
//   void inDayWrite(steps);                   steps(statements) in the transaction of a backup's day
//
// A row answers integer(i), text(i), textView(i) (valid only during the
// visit) and isNull(i). The statements of the last two run the table's
// statements in that transaction:
//
//   void run(Query, values...);                           rows, if any, passed over
//   std::optional<std::int64_t> first(Query, values...);  the first column of the first row
//
//   class SqliteStore final : public SqlStore<SqliteStore> {
//       struct Access;
//       friend class SqlStore<SqliteStore>;
//       ...
//   };
//
// Threading: as Store; each Access keeps its store's own rule.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/Queries.h"
#include "store/Store.h"

namespace nm::service {

template <typename Database>
class SqlStore : public Store {
public:
    bool createAccount(const std::string& email, const std::string& name, const std::string& passwordHash,
                       std::int64_t now) override;
    std::optional<Account> findAccount(const std::string& email) override;
    bool addSession(const std::string& token, const Session& session) override;
    std::optional<Session> findSession(const std::string& token) override;
    bool addHandle(const std::string& dataId, const Handle& handle, std::int64_t expiresAt) override;
    std::optional<Handle> findHandle(const std::string& dataId, std::int64_t now) override;
    DataIdLookup lookUpDataId(const std::string& dataId, std::int64_t now, const std::string& failureBucket,
                              std::int64_t windowStart) override;
    std::optional<Backup> newestCompleteBackup(std::int64_t accountId) override;
    std::optional<DaysPin> pinDays(std::int64_t backupId) override;
    void forEachDayAfter(std::int64_t backupId, std::int64_t revision, std::int64_t afterPosition, int most,
                         const PagedDayVisitor& visit) override;
    bool setExtra(std::int64_t backupId, const std::string& key, const std::string& value) override;
    std::vector<StoredExtra> extrasOf(std::int64_t backupId) override;
    void addChat(const ChatEntry& entry) override;
    std::vector<ChatEntry> latestChats(int limit) override;
    int countEvent(const std::string& bucket, std::int64_t windowStart) override;
    bool takeEvent(const std::string& bucket, std::int64_t windowStart, int limit) override;
    void returnEvent(const std::string& bucket, std::int64_t windowStart) override;
    int eventsIn(const std::string& bucket, std::int64_t windowStart) override;
    std::int64_t databaseNow() override;
    void sweep(const SweepBefore& before) override;
    std::int64_t createBackup(std::int64_t accountId, const std::string& index,
                              const std::vector<std::string>& dayKeys, const std::string& headerPieces,
                              std::int64_t now) override;
    DayOutcome addDay(std::int64_t backupId, const std::string& dayKey, const std::string& value) override;

private:
    static constexpr std::size_t kAll = static_cast<std::size_t>(-1);
    // Deduced, for the store is not complete yet where this template is its base.
    auto access() { return typename Database::Access{static_cast<Database&>(*this)}; }
    template <typename Answer, typename Read, typename... Values>
    std::optional<Answer> firstRow(Query query, Read read, const Values&... values);
    // The answers of the first `most` rows.
    template <typename Answer, typename Read, typename... Values>
    std::vector<Answer> allRows(std::size_t most, Query query, Read read, const Values&... values);
};

// Out of the class, so that only the store's own file, which makes the
// template for its database (SqliteStore.cpp, PostgresStore.cpp), compiles
// them against the Access it defines there.

template <typename Database>
template <typename Answer, typename Read, typename... Values>
std::vector<Answer> SqlStore<Database>::allRows(std::size_t most, Query query, Read read, const Values&... values) {
    std::vector<Answer> all;
    access().readRows(
        query,
        [&](const auto& row) {
            all.push_back(read(row));
            return all.size() < most;
        },
        values...);
    return all;
}

template <typename Database>
template <typename Answer, typename Read, typename... Values>
std::optional<Answer> SqlStore<Database>::firstRow(Query query, Read read, const Values&... values) {
    std::vector<Answer> first = allRows<Answer>(1, query, read, values...);
    if (first.empty()) return std::nullopt;
    return std::move(first.front());
}

template <typename Database>
bool SqlStore<Database>::createAccount(const std::string& email, const std::string& name,
                                       const std::string& passwordHash, std::int64_t now) {
    // An account already under this e-mail changes no row.
    return access().changedRows(Query::CreateAccount, email, name, passwordHash, now) == 1;
}

template <typename Database>
std::optional<Account> SqlStore<Database>::findAccount(const std::string& email) {
    return firstRow<Account>(Query::FindAccount, AccountOf{}, email);
}

template <typename Database>
bool SqlStore<Database>::addSession(const std::string& token, const Session& session) {
    return access().changedRows(Query::AddSession, token, session.accountId, session.address, session.expiresAt) == 1;
}

template <typename Database>
std::optional<Session> SqlStore<Database>::findSession(const std::string& token) {
    return firstRow<Session>(Query::FindSession, SessionOf{}, token);
}

template <typename Database>
bool SqlStore<Database>::addHandle(const std::string& dataId, const Handle& handle, std::int64_t expiresAt) {
    return access().changedRows(Query::AddHandle, dataId, handle.sessionToken, handle.backupId,
                              static_cast<int>(handle.kind), expiresAt) == 1;
}

template <typename Database>
std::optional<Handle> SqlStore<Database>::findHandle(const std::string& dataId, std::int64_t now) {
    return firstRow<Handle>(Query::FindHandle, HandleOf{}, dataId, now);
}

template <typename Database>
DataIdLookup SqlStore<Database>::lookUpDataId(const std::string& dataId, std::int64_t now,
                                              const std::string& failureBucket, std::int64_t windowStart) {
    // The statement always answers one row.
    return firstRow<DataIdLookup>(Query::LookUpDataId, DataIdLookupOf{}, failureBucket, windowStart, dataId, now)
        .value_or(DataIdLookup{});
}

template <typename Database>
std::optional<Backup> SqlStore<Database>::newestCompleteBackup(std::int64_t accountId) {
    return firstRow<Backup>(Query::NewestComplete, BackupOf{}, accountId);
}

template <typename Database>
std::optional<Store::DaysPin> SqlStore<Database>::pinDays(std::int64_t backupId) {
    // No row when the backup is gone.
    return firstRow<DaysPin>(Query::PinDays, DaysPinOf{}, backupId);
}

template <typename Database>
void SqlStore<Database>::forEachDayAfter(std::int64_t backupId, std::int64_t revision, std::int64_t afterPosition,
                                         int most, const PagedDayVisitor& visit) {
    access().readRows(
        Query::DaysAfter,
        [&](const auto& row) { return visit(row.integer(0), row.textView(1), row.textView(2)); }, backupId,
        revision, afterPosition, most);
}

template <typename Database>
bool SqlStore<Database>::setExtra(std::int64_t backupId, const std::string& key, const std::string& value) {
    // No row when the backup is no longer kept.
    return access().changedRows(Query::SetExtra, key, value, backupId) == 1;
}

template <typename Database>
std::vector<StoredExtra> SqlStore<Database>::extrasOf(std::int64_t backupId) {
    return allRows<StoredExtra>(kAll, Query::ExtrasOf, ExtraOf{}, backupId);
}

template <typename Database>
void SqlStore<Database>::addChat(const ChatEntry& entry) {
    access().changedRows(Query::AddChat, entry.sender, entry.text, entry.postedAt);
}

template <typename Database>
std::vector<ChatEntry> SqlStore<Database>::latestChats(int limit) {
    return allRows<ChatEntry>(kAll, Query::LatestChats, ChatEntryOf{}, limit);
}

template <typename Database>
int SqlStore<Database>::countEvent(const std::string& bucket, std::int64_t windowStart) {
    int count = 0;
    access().writeRows(
        Query::CountEvent,
        [&](const auto& row) {
            count = CountOf{}(row);
            return false;
        },
        bucket, windowStart);
    return count;
}

template <typename Database>
bool SqlStore<Database>::takeEvent(const std::string& bucket, std::int64_t windowStart, int limit) {
    // A full window returns no row.
    bool taken = false;
    access().writeRows(
        Query::TakeEvent,
        [&](const auto&) {
            taken = true;
            return false;
        },
        bucket, windowStart, limit);
    return taken;
}

template <typename Database>
void SqlStore<Database>::returnEvent(const std::string& bucket, std::int64_t windowStart) {
    access().changedRows(Query::ReturnEvent, bucket, windowStart);
}

template <typename Database>
int SqlStore<Database>::eventsIn(const std::string& bucket, std::int64_t windowStart) {
    return firstRow<int>(Query::EventsIn, CountOf{}, bucket, windowStart).value_or(0);
}

template <typename Database>
std::int64_t SqlStore<Database>::databaseNow() {
    auto now = firstRow<std::int64_t>(Query::DatabaseNow, [](const auto& row) { return row.integer(0); });
    if (!now) throw StoreError("the database gave no time");
    return *now;
}

template <typename Database>
void SqlStore<Database>::sweep(const SweepBefore& before) {
    access().inOneWrite([&](auto& s) {
        s.run(Query::SweepSessions, before.now);
        s.run(Query::SweepHandles, before.now);
        s.run(Query::SweepCounters, before.counters, before.knownAddresses);
        s.run(Query::SweepAbandonedDays, before.abandoned);
        s.run(Query::SweepAbandonedExtras, before.abandoned);
        s.run(Query::SweepAbandonedBackups, before.abandoned);
        s.run(Query::SweepAbandonedProgress);
        s.run(Query::SweepChat);
    });
}

// The writes of a backup, over the statements of the transaction each
// store opens its own way (see inOneWrite, inDayWrite).

template <typename Statements>
void dropOlderBackups(Statements& s, std::int64_t accountId, std::int64_t backupId) {
    s.run(Query::DropOlderDays, accountId, backupId);
    s.run(Query::DropOlderExtras, accountId, backupId);
    s.run(Query::DropOlderBackups, accountId, backupId);
}

// A backup without days is complete at once and replaces the older ones.
template <typename Statements>
std::int64_t writeNewBackup(Statements& s, std::int64_t accountId, const std::string& index,
                            const std::vector<std::string>& dayKeys, const std::string& headerPieces,
                            std::int64_t now) {
    int expected = static_cast<int>(dayKeys.size());
    auto id = s.first(Query::CreateBackup, accountId, index, now, expected, expected == 0 ? 1 : 0, headerPieces);
    if (!id) throw StoreError("the database gave no id for a new backup");
    if (expected > 0) {
        s.run(Query::AddBackupDays, *id, jsonArrayOf(dayKeys));
        s.run(Query::AddBackupProgress, *id, expected);
    } else {
        dropOlderBackups(s, accountId, *id);
    }
    return *id;
}

// The first of two writes of one day counts it (see DaySlot); the last day
// the backup awaited completes it and drops the older backups. A day written
// again raises the revision of a complete backup (see ReviseBackup).
template <typename Statements>
DayOutcome writeBackupDay(Statements& s, std::int64_t backupId, const std::string& dayKey, const std::string& value) {
    auto slot = s.first(Query::DaySlot, backupId, dayKey);
    if (!slot) return DayOutcome::NotListed;
    s.run(Query::SetDay, value, backupId, dayKey);
    if (*slot == 0) {
        s.run(Query::ReviseBackup, backupId);
        return DayOutcome::Stored;
    }
    auto last = s.first(Query::CountDay, backupId);
    if (!last || *last == 0) return DayOutcome::Stored;
    auto accountId = s.first(Query::MarkComplete, backupId);
    if (!accountId) throw StoreError("the database lost a backup being completed");
    s.run(Query::DropProgress, backupId);
    dropOlderBackups(s, *accountId, backupId);
    return DayOutcome::Completed;
}

template <typename Database>
std::int64_t SqlStore<Database>::createBackup(std::int64_t accountId, const std::string& index,
                                             const std::vector<std::string>& dayKeys,
                                             const std::string& headerPieces, std::int64_t now) {
    std::int64_t id = 0;
    access().inOneWrite(
        [&](auto& statements) { id = writeNewBackup(statements, accountId, index, dayKeys, headerPieces, now); });
    return id;
}

template <typename Database>
DayOutcome SqlStore<Database>::addDay(std::int64_t backupId, const std::string& dayKey, const std::string& value) {
    DayOutcome outcome = DayOutcome::NotListed;
    access().inDayWrite([&](auto& statements) { outcome = writeBackupDay(statements, backupId, dayKey, value); });
    return outcome;
}

}  // namespace nm::service
