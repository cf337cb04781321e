#pragma once
// Store: everything the service keeps, behind one interface with two
// implementations (SqliteStore, PostgresStore). The service holds no state of
// its own outside the store, so several service processes can share one
// PostgreSQL database.
//
//   std::unique_ptr<Store> store = openStore(options.database, options.dataDir);
//   if (store->createAccount("a@b.c", "Lan", hash, now)) ...
//
// Threading: every method may be called from any thread at the same time;
// implementations keep their own connections. A method that cannot reach its
// database throws StoreError; the service turns that into a failed reply.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nm::service {

// Rate buckets under this prefix remember where an account signed in from.
inline constexpr char kKnownAddressPrefix[] = "known:";

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;
};

struct Session {
    std::int64_t accountId = 0;
    std::string address;  // the client address that signed in
    std::int64_t expiresAt = 0;
};

// What a data id stands for: the backup being sent (upload) or the backup
// being restored (download), always within one session.
enum class HandleKind { Upload = 1, Download = 2 };

struct Handle {
    std::int64_t backupId = 0;
    std::string sessionToken;
    HandleKind kind = HandleKind::Upload;
};

struct DataIdLookup {
    std::optional<Handle> handle;
    std::optional<Session> session;
    int lookupFailures = 0;
};

struct Backup {
    std::int64_t id = 0;
    std::string index;  // "listNote" as sent
    std::int64_t createdAt = 0;
    int dayCount = 0;   // distinct day keys of the index
    // Pieces 1 to 4 of the backup header as sent, kept for the restore
    // header: each closed by '|', or "" for a backup made before they were
    // kept (read as four empty pieces).
    std::string headerPieces;
};

struct StoredDay {
    std::string dayKey;
    std::string value;  // eight '|'-closed fields
};

// One of the texts a backup carries beside its days (net::kExtraKeys).
struct StoredExtra {
    std::string key;
    std::string value;
};

struct ChatEntry {
    std::string sender;
    std::string text;
    std::int64_t postedAt = 0;
};

enum class DayOutcome { NotListed, Stored, Completed };

class Store {
public:
    virtual ~Store() = default;

    // --- accounts (e-mail addresses arrive normalised) ---
    // False when an account with this e-mail exists already.
    virtual bool createAccount(const std::string& email, const std::string& name,
                               const std::string& passwordHash, std::int64_t now) = 0;
    virtual std::optional<Account> findAccount(const std::string& email) = 0;

    // --- sessions and data ids; false when the token is taken ---
    virtual bool addSession(const std::string& token, const Session& session) = 0;
    virtual std::optional<Session> findSession(const std::string& token) = 0;
    virtual bool addHandle(const std::string& dataId, const Handle& handle,
                           std::int64_t expiresAt) = 0;
    // Nothing when unknown or expired at `now`.
    virtual std::optional<Handle> findHandle(const std::string& dataId, std::int64_t now) = 0;
    // In one read: the data id's handle (as findHandle), its session (as
    // findSession) and the count of `failureBucket` in the window that
    // starts at `windowStart` (as eventsIn).
    virtual DataIdLookup lookUpDataId(const std::string& dataId, std::int64_t now,
                                      const std::string& failureBucket, std::int64_t windowStart) = 0;

    // --- backups ---
    // A new backup awaiting one value for each distinct key of `dayKeys`
    // (kept in first-seen order); complete at once when there is none.
    virtual std::int64_t createBackup(std::int64_t accountId, const std::string& index,
                                      const std::vector<std::string>& dayKeys,
                                      const std::string& headerPieces, std::int64_t now) = 0;
    // Stores (or replaces) a day's value. Completing a backup removes the
    // account's older backups.
    virtual DayOutcome addDay(std::int64_t backupId, const std::string& dayKey,
                              const std::string& value) = 0;
    // As addDay, but the caller need not wait: `done` gets the outcome (or
    // what addDay would have thrown) once the day is as durable as addDay
    // leaves it, on whichever thread wrote it, and must not throw. A store
    // that gathers days into group commits returns before that; this one
    // writes the day here and now.
    using DayDone = std::function<void(DayOutcome, std::exception_ptr)>;
    virtual void submitDay(std::int64_t backupId, std::string dayKey, std::string value, DayDone done) {
        DayOutcome outcome = DayOutcome::NotListed;
        try {
            outcome = addDay(backupId, dayKey, value);
        } catch (...) {
            done(outcome, std::current_exception());
            return;
        }
        done(outcome, nullptr);
    }
    virtual std::optional<Backup> newestCompleteBackup(std::int64_t accountId) = 0;
    // A restore is read page by page, each page a short read of its own, so
    // that a slow reader holds no connection and no snapshot. What it pins
    // before it sends a byte: the backup's revision (raised whenever a day
    // of the complete backup is replaced) and the exact length of the reply
    // its days make, the value and the key of each day and one '|' (values
    // are kept as eight '|'-closed fields). Nothing when the backup is gone.
    struct DaysPin {
        std::int64_t revision = 0;
        std::int64_t replyBytes = 0;
    };
    virtual std::optional<DaysPin> pinDays(std::int64_t backupId) = 0;
    // Hands `visit` the days that have a value after index position
    // `afterPosition` (-1: from the first), in index order, at most `most`,
    // but only while the backup is kept at `revision`: none at all once it
    // was replaced, removed or changed. Stops early when `visit` says false.
    // The views last for the call only.
    using PagedDayVisitor =
        std::function<bool(std::int64_t position, std::string_view dayKey, std::string_view value)>;
    virtual void forEachDayAfter(std::int64_t backupId, std::int64_t revision, std::int64_t afterPosition,
                                 int most, const PagedDayVisitor& visit) = 0;
    // Every day of a backup that has a value, in index order, gathered.
    std::vector<StoredDay> daysOf(std::int64_t backupId) {
        std::vector<StoredDay> days;
        std::optional<DaysPin> pin = pinDays(backupId);
        std::int64_t after = -1;
        for (bool more = pin.has_value(); more;) {
            more = false;
            forEachDayAfter(backupId, pin->revision, after, 256,
                            [&](std::int64_t position, std::string_view key, std::string_view value) {
                                days.push_back({std::string(key), std::string(value)});
                                after = position;
                                more = true;
                                return true;
                            });
        }
        return days;
    }

    // --- a backup's extras ---
    // Stores (or replaces) one; false when the backup is no longer kept.
    // They go when their backup goes.
    virtual bool setExtra(std::int64_t backupId, const std::string& key, const std::string& value) = 0;
    // In key order.
    virtual std::vector<StoredExtra> extrasOf(std::int64_t backupId) = 0;

    // --- chat ---
    virtual void addChat(const ChatEntry& entry) = 0;
    // The newest `limit` messages, newest first.
    virtual std::vector<ChatEntry> latestChats(int limit) = 0;

    // --- rate limits: fixed windows identified by their start time ---
    // Counts one event and returns the window's count including it.
    virtual int countEvent(const std::string& bucket, std::int64_t windowStart) = 0;
    // Counts one event only if the window holds fewer than `limit`, in one
    // statement: true when counted. However many instances and threads take
    // at once, no more than `limit` succeed.
    virtual bool takeEvent(const std::string& bucket, std::int64_t windowStart, int limit) = 0;
    // Gives back one taken event (never below zero).
    virtual void returnEvent(const std::string& bucket, std::int64_t windowStart) = 0;
    virtual int eventsIn(const std::string& bucket, std::int64_t windowStart) = 0;

    // The database's clock, whole seconds since the epoch: the one time that
    // every instance on the database shares. Also tells that the database
    // answers (throws StoreError when not).
    virtual std::int64_t databaseNow() = 0;

    // Drops expired sessions and data ids, counters of windows that started
    // before `countersBefore` (those of remembered addresses, bucket names
    // beginning with kKnownAddressPrefix, before `knownBefore`), and
    // incomplete backups created before `abandonedBefore` (their data ids
    // have expired, so they can never complete).
    struct SweepBefore {
        std::int64_t now;
        std::int64_t counters;
        std::int64_t knownAddresses;
        std::int64_t abandoned;
    };
    virtual void sweep(const SweepBefore& before) = 0;
};

// SQLite under `dataDir` ("service.db") when `databaseUrl` is empty, else
// PostgreSQL at `databaseUrl` (postgresql://...). Creates or upgrades the
// schema. Throws StoreError with one clear sentence when it cannot.
std::unique_ptr<Store> openStore(const std::string& databaseUrl, const std::string& dataDir,
                                 int connections);

// The schema version this build writes; a database with a newer one is refused.
inline constexpr int kSchemaVersion = 5;

}  // namespace nm::service
