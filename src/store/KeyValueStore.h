#pragma once
// KeyValueStore: the persistent settings and records of the application.
//
// One SQLite file holds booleans, integers and texts under text keys. Every
// write is committed (and synced) before the call returns, so a process that
// is killed right after a write keeps it, and every write says whether it
// was stored: a failed one (a full disk, a locked or read-only file) leaves
// the previous value in place and returns the reason. The get... reads give
// the default for a missing key, a value of a kind that cannot be read as
// the asked kind, and a read that failed; code that must not take a failed
// read for a missing value (anything that writes what it read back) uses
// tryGetString, which tells the two apart.
//
//   auto opened = KeyValueStore::open(dir + "/ninemoons.db");
//   if (!opened) { fprintf(stderr, "%s\n", opened.error().c_str()); ... }
//   KeyValueStore& store = **opened;
//   if (!store.setBool("isAbs", true)) ... tell the user ...
//   int v = store.getInt("isAbs", 0);   // 1
//
// Conversions on read: an integer read of a stored boolean gives 1 or 0; a
// boolean read of a stored integer gives true for non-zero; a text read of a
// stored integer or boolean gives its decimal text ("1"/"0" for booleans); an
// integer or boolean read of a stored text gives the default.
//
// One program per store: open() holds an advisory lock on "<path>.lock"
// for the life of the store, and a second program is refused with a clear
// line instead of losing saves to the first. The store's files are the
// user's alone (0600), whatever the umask.
//
// Threading: UI thread only.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nm {

class KeyValueStore {
public:
    // How long a write waits for another connection to the file (a backup
    // tool reading it, say) before it fails.
    static constexpr std::chrono::milliseconds kBusyWait{2000};

    // Opens or creates the store at `path`. Ours is a file with our
    // application id and our one table; anything else that exists (not
    // SQLite, an empty database, SQLite with other tables) is refused, with
    // one line for the user, and left untouched; an empty file (0 bytes) is
    // made a new store. A store that is in use by another program, that
    // cannot be written, or that lies in a read-only folder is refused
    // likewise. A refused open leaves nothing behind; a new store appears
    // whole or not at all, even when the process is killed while making it.
    // An existing store is opened without writing to it. The parent folder
    // must exist.
    static Result<std::unique_ptr<KeyValueStore>> open(const std::string& path,
                                                       std::chrono::milliseconds busyWait = kBusyWait);
    // A store that lives in memory only, for tests.
    static std::unique_ptr<KeyValueStore> openInMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool getBool(const std::string& key, bool defaultValue = false) const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    bool contains(const std::string& key) const;
    // The text under `key` (the default when absent, as getString), or the
    // reason the read failed (a locked, damaged or vanished file).
    Result<std::string> tryGetString(const std::string& key, const std::string& defaultValue = {}) const;
    // Every key in the store, or the reason the read failed.
    Result<std::vector<std::string>> allKeys() const;

    // False when the file failed SQLite's quick integrity check at open: a
    // damaged store is kept as it is, so every write is refused (with a
    // reason) and nothing more of it is lost.
    bool isDamaged() const { return m_damaged; }
    // For a damaged store only: sets the damaged file aside, whole and
    // untouched, as "<path>.damaged" (or ".damaged-2", ...; its log beside
    // it), and goes on with a new, empty store at the path, into which a
    // backup can be restored. Returns the name the damaged file now has. On
    // failure the damaged store stays open as it was.
    Result<std::string> startOver();

    // Leaves nothing removed or overwritten readable in the files: folds the
    // write-ahead log into the file, rebuilds the file without its free
    // pages, and empties the log again. Removed values are zeroed on disk
    // as they go (secure delete); this takes away the old copies that the
    // log and the free pages still held.
    Status compact();

    // A write of the value a key already holds (same kind, same value)
    // succeeds without touching the file.
    Status setBool(const std::string& key, bool value);
    Status setInt(const std::string& key, int value);
    Status setString(const std::string& key, const std::string& value);
    Status remove(const std::string& key);

    // Runs `writes` as one transaction: every write inside lands, or none
    // does (a process killed half-way leaves the store as before). The writes
    // report as usual; the first failure ends the transaction and is returned.
    template <class Writes>
    Status transaction(Writes&& writes) {
        if (Status begun = begin(); !begun) return begun;
        Status done = writes();
        return done ? commit() : rollback(std::move(done));
    }

    const std::string& path() const { return m_path; }
    // Moves on with every change this store may have made to its values (a
    // write of a new value, a removal, a transaction undone, a start over),
    // so that a reader can keep what it read until the count moves. The
    // store is one program's alone: nobody else changes it meanwhile.
    std::uint64_t changeCount() const { return m_changes; }
    // What open() changed that the user should hear of once (the modes of
    // files that others could read were tightened), or "".
    const std::string& openingNotice() const { return m_notice; }

    // Set once a new store's folder is synced (on a helper thread).
    struct Synced {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };

private:
    enum class Kind { Bool = 0, Int = 1, Text = 2 };
    struct Raw { Kind kind; std::string text; std::int64_t number; };

    KeyValueStore(sqlite3* db, std::string path, int lockFd = -1);
    bool prepare();
    // Nothing for a missing key; `failed` is set when the read itself failed.
    std::optional<Raw> read(const std::string& key, bool* failed = nullptr) const;
    Status refuseDamaged(const std::string& key) const;
    // Goes on with the connection and lock of another store of the same path.
    void takeOver(KeyValueStore& other);
    Status write(const std::string& key, Kind kind, const std::string* text, std::int64_t number);
    Status step(sqlite3_stmt* statement, const std::string& key);
    Status begin();
    Status commit();
    Status rollback(Status why);
    // Waits until a new store's name is on the disk (nothing to wait for
    // once it is, or for a store that was there already).
    void nameOnDisk();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::string m_path;
    std::string m_notice;
    int m_lockFd = -1;  // holds the lock beside the file; -1 in memory
    std::shared_ptr<Synced> m_nameSync;  // a new store's folder being synced; waited for by the first write
    bool m_inTransaction = false;
    bool m_damaged = false;
    std::uint64_t m_changes = 0;
};

}  // namespace nm
