#include "store/KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

namespace nm {
namespace {

// Written into the file header when the store is made, so that a later open
// can tell our file from any other SQLite database ("NMKV").
constexpr int kApplicationId = 0x4E4D4B56;
constexpr char kSqliteHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// Our one table, and its columns as PRAGMA table_info lists them (name,
// type, not null, primary key).
constexpr char kCreateTable[] =
    "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";
constexpr char kColumns[] = "key TEXT 1 1,kind INTEGER 1 0,value  0 0";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

Failure refuse(const std::string& path, const std::string& why) {
    return {"The store " + path + " " + why};
}

std::string errnoText(int e) { return std::strerror(e); }

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads one integer answer, e.g. of a pragma; nullopt when the file is not a
// database we can read.
std::optional<std::int64_t> queryInt(sqlite3* db, const char* sql) {
    Statement s;
    if (sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr) != SQLITE_OK) return std::nullopt;
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(s.stmt, 0);
}

std::optional<std::string> queryText(sqlite3* db, const char* sql) {
    Statement s;
    if (sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr) != SQLITE_OK) return std::nullopt;
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    return text ? std::string(text) : std::string();
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// One open of a file store, from the lock to the handing over. A refused
// open removes what it made itself (the lock file, a write-ahead log and
// shared-memory file that SQLite made while looking), so that the next start
// finds the folder as the user left it and its message names the real cause.
class OpenAttempt {
public:
    explicit OpenAttempt(std::string path) : m_path(std::move(path)) {}
    OpenAttempt(const OpenAttempt&) = delete;
    OpenAttempt& operator=(const OpenAttempt&) = delete;
    ~OpenAttempt() {
        if (m_lockFd < 0) return;
        // Only the holder of the lock may remove files beside the store, and
        // it removes the lock file before letting go of it.
        if (!m_walExisted) ::unlink((m_path + "-wal").c_str());
        if (!m_shmExisted) ::unlink((m_path + "-shm").c_str());
        if (m_madeLockFile) ::unlink(lockPath().c_str());
        ::close(m_lockFd);
    }

    // Takes the lock beside the store: one program per store.
    Status lock() {
        for (int tries = 0; tries < 5; ++tries) {
            bool made = true;
            int fd = ::open(lockPath().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST) {
                made = false;
                fd = ::open(lockPath().c_str(), O_RDWR | O_CLOEXEC);
                if (fd < 0 && errno == ENOENT) continue;  // removed meanwhile
            }
            if (fd < 0) return refuse(m_path, "cannot be locked (" + lockPath() + ": " + errnoText(errno) + ")");
            if (made) (void)::fchmod(fd, 0600);  // whatever the umask; a failure leaves 0600 & ~umask
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                int e = errno;
                ::close(fd);
                if (e == EWOULDBLOCK)
                    return refuse(m_path, "is in use by another Nine Moons program; close that one first");
                return refuse(m_path, "cannot be locked (" + lockPath() + ": " + errnoText(e) + ")");
            }
            // A program that gave up removes its lock file before letting go:
            // the lock counts only on the file that still bears the name.
            struct stat held {}, named {};
            if (::fstat(fd, &held) == 0 && ::stat(lockPath().c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                m_lockFd = fd;
                m_madeLockFile = made;
                m_walExisted = exists(m_path + "-wal");
                m_shmExisted = exists(m_path + "-shm");
                return {};
            }
            ::close(fd);
        }
        return refuse(m_path, "cannot be locked (" + lockPath() + " keeps changing)");
    }

    // The open succeeded: the store holds the lock from now on and nothing
    // is removed.
    int keep() { return std::exchange(m_lockFd, -1); }

private:
    std::string lockPath() const { return m_path + ".lock"; }

    std::string m_path;
    int m_lockFd = -1;
    bool m_madeLockFile = false;
    bool m_walExisted = true;
    bool m_shmExisted = true;
};

// A store lives in a folder that can be written: SQLite keeps its
// write-ahead log beside the file. Empty when it can.
std::string whyFolderRefuses(const std::string& path, bool storeExists) {
    std::string folder = folderOf(path);
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0) return {};
    int e = errno;
    if (e == EROFS || e == EACCES || e == EPERM)
        return storeExists ? "cannot be written: its folder " + folder + " is read-only"
                           : "cannot be created: its folder " + folder + " is read-only";
    return "cannot be reached: " + errnoText(e);
}

// The file and the log beside it must open for writing; else SQLite would
// quietly fall back to reading, or fail half-way with a misleading reason.
// A read-only log or index of the user's own beside a writable file is what
// an earlier version left after refusing a read-only store: it is made
// writable again.
std::string whyNotWritable(const std::string& path) {
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 && errno == EACCES && file != path && ::stat(file.c_str(), &st) == 0 && st.st_uid == ::geteuid() &&
            ::chmod(file.c_str(), 0600) == 0)
            fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        int e = errno;
        if (e == ENOENT && file != path) continue;
        if (e == EACCES || e == EROFS || e == EPERM)
            return file == path ? std::string("cannot be written (the file is read-only)")
                                : "cannot be written: " + file + " beside it is read-only";
        return "cannot be opened: " + errnoText(e);
    }
    return {};
}

// Looks at an existing file without the power to change it: its first bytes
// must be SQLite's header, and it must carry our application id and our one
// table, nothing else. Returns the reason for refusing, or an empty text
// when the file is ours.
std::string whyForeign(const std::string& path) {
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "cannot be read: " + errnoText(errno);
        char head[sizeof kSqliteHeader] = {};
        in.read(head, sizeof head);
        if (in.gcount() != sizeof head || std::memcmp(head, kSqliteHeader, sizeof head) != 0)
            return "is not a Nine Moons store (not an SQLite file); it was left untouched";
    }
    Connection c;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) return "cannot be opened: " + std::string(c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc));
    auto appId = queryInt(c.db, "PRAGMA application_id");
    auto columns = queryText(c.db,
                             "SELECT ifnull(group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, ','), '')"
                             " FROM pragma_table_info('kv')");
    auto others = queryInt(c.db,
                           "SELECT count(*) FROM sqlite_schema WHERE NOT (type = 'table' AND name = 'kv')"
                           " AND NOT (type = 'index' AND name = 'sqlite_autoindex_kv_1')");
    if (!appId || !columns || !others)
        return "cannot be read as SQLite (" + std::string(sqlite3_errmsg(c.db)) + "); it was left untouched";
    if (*appId != kApplicationId)
        return "is an SQLite file of another application; it was left untouched";
    if (*columns != kColumns || *others != 0)
        return "bears the Nine Moons mark but not its table; it was left untouched";
    return {};
}

// The folder of a store just made, to be synced once: on a helper thread
// whose end the store's first write waits for, or here when the open fails.
// The thread is let go of: a process that ends while it runs (a child of a
// test that exits at once) leaves nothing to join.
struct NameSync {
    int folder = -1;
    NameSync() = default;
    NameSync(const NameSync&) = delete;
    NameSync& operator=(const NameSync&) = delete;
    ~NameSync() {
        if (folder < 0) return;
        (void)::fsync(folder);  // best effort: the file itself is synced
        ::close(folder);
    }
    std::shared_ptr<KeyValueStore::Synced> start() {
        if (folder < 0) return {};
#ifdef __EMSCRIPTEN__
        return {};  // the destructor syncs it: a page has no thread to spare
#else
        auto synced = std::make_shared<KeyValueStore::Synced>();
        std::thread([synced, fd = std::exchange(folder, -1)] {
            (void)::fsync(fd);
            ::close(fd);
            std::lock_guard<std::mutex> lock(synced->mutex);
            synced->done = true;
            synced->changed.notify_all();
        }).detach();
        return synced;
#endif
    }
};

// Makes a new store under a temporary name and renames it into place, so
// that a process killed on the way leaves no file (or the empty one there
// was) instead of an empty database nobody could tell from a foreign one.
Status createStore(const std::string& path, int& folder) {
    const std::string temp = path + ".new";
    auto removeTemp = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((temp + suffix).c_str());
    };
    removeTemp();  // what a killed creation left; we hold the lock
    int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return refuse(path, "cannot be created: " + errnoText(errno));
    bool madePrivate = ::fchmod(fd, 0600) == 0;  // whatever the umask
    ::close(fd);

    // The file is not the store until the rename below, so SQLite need not
    // sync while making it: it is written unsynced in WAL mode (folded into
    // the file when the connection closes), then synced once as a whole
    // before it takes the name. A first start pays one sync of the file
    // and one of the folder instead of a journal's several.
    std::string failed;
    {
        Connection c;
        char setup[256];
        std::snprintf(setup, sizeof setup,
                      "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL; BEGIN IMMEDIATE; %s;"
                      " PRAGMA application_id=%d; COMMIT;",
                      kCreateTable, kApplicationId);
        if (sqlite3_open_v2(temp.c_str(), &c.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK || !exec(c.db, setup))
            failed = c.db ? sqlite3_errmsg(c.db) : "out of memory";
    }
    if (failed.empty()) {
        struct stat st {};
        int made = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
        // The log must have been folded in and removed on close; a log left
        // beside the temporary name would leave the renamed file incomplete.
        if (made < 0 || ::fsync(made) != 0) failed = "it cannot be synced: " + errnoText(errno);
        else if (::stat((temp + "-wal").c_str(), &st) == 0) failed = "its log was not folded in";
        if (made >= 0) ::close(made);
    }
    if (failed.empty() && !madePrivate) failed = "its mode cannot be set";
    // A log beside a missing or empty file belongs to no store: left there,
    // SQLite would replay it into the new one.
    if (failed.empty()) {
        ::unlink((path + "-wal").c_str());
        ::unlink((path + "-shm").c_str());
        if (::rename(temp.c_str(), path.c_str()) != 0) failed = errnoText(errno);
    }
    if (!failed.empty()) {
        removeTemp();
        return refuse(path, "cannot be created: " + failed);
    }
    // The new name must reach the disk too before the store is written;
    // the caller syncs the folder (NameSync).
    folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return {};
}

// WAL with FULL sync: each write is one commit whose log is synced before the
// call returns, so a write that returned survives a killed process and a
// power cut alike. Removed and overwritten values are zeroed on disk rather
// than left in free pages (deleted notes must not linger in the file), which
// SQLite does only when built so unless asked. Nothing here writes to a store
// already in WAL mode.
bool configure(sqlite3* db, std::chrono::milliseconds busyWait) {
    Statement s;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &s.stmt, nullptr) != SQLITE_OK ||
        sqlite3_step(s.stmt) != SQLITE_ROW)
        return false;
    return exec(db, "PRAGMA synchronous=FULL") && exec(db, "PRAGMA secure_delete=ON") &&
           sqlite3_busy_timeout(db, static_cast<int>(busyWait.count())) == SQLITE_OK;
}

// Notes can be intimate: the store is its owner's alone. Files that others
// could read (made by an older version, or under a loose umask) are
// tightened; returns what the user should hear of it, or "".
std::string tightenModes(const std::string& path) {
    bool tightened = false;
    std::string failed;
    for (const std::string& file : {path, path + "-wal", path + "-shm", path + ".lock"}) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) continue;
        if (::chmod(file.c_str(), st.st_mode & 0700) == 0) tightened = true;
        else failed = file + ": " + errnoText(errno);
    }
    if (!failed.empty())
        return "the store " + path + " can be read by other users of this machine (" + failed + ")";
    if (tightened) return "the store " + path + " could be read by other users of this machine; it is now yours alone";
    return {};
}

}  // namespace

Result<std::unique_ptr<KeyValueStore>> KeyValueStore::open(const std::string& path,
                                                           std::chrono::milliseconds busyWait) {
    struct stat st {};
    bool present = ::stat(path.c_str(), &st) == 0;
    if (!present && errno != ENOENT) return refuse(path, "cannot be reached: " + errnoText(errno));
    if (present && S_ISDIR(st.st_mode)) return refuse(path, "is a folder, not a file");
    if (present && !S_ISREG(st.st_mode)) return refuse(path, "is not a regular file");
    if (std::string why = whyFolderRefuses(path, present); !why.empty()) return refuse(path, why);

    OpenAttempt attempt(path);
    if (Status locked = attempt.lock(); !locked) return Failure{locked.error()};
    // A new store's name is synced to the disk beside the rest of the start
    // (its file is synced already: what is under the name is whole); any
    // write waits for it.
    NameSync name;
    if (!present || st.st_size == 0) {
        if (Status made = createStore(path, name.folder); !made) return Failure{made.error()};
    } else {
        if (std::string why = whyNotWritable(path); !why.empty()) return refuse(path, why);
        if (std::string why = whyForeign(path); !why.empty()) return refuse(path, why);
    }

    Connection c;
    int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return refuse(path, "cannot be opened for writing: " +
                                std::string(c.db ? sqlite3_errmsg(c.db) : sqlite3_errstr(rc)));
    // SQLite quietly falls back to read-only for a write-protected file; every
    // later write would then be lost, so refuse now.
    if (sqlite3_db_readonly(c.db, "main") == 1) return refuse(path, "cannot be written (the file is read-only)");
    if (!configure(c.db, busyWait)) return refuse(path, "cannot be set up: " + std::string(sqlite3_errmsg(c.db)));
    // A damaged file (a torn page, a bad sector) is opened to be read and
    // kept, never written: a write could spread the damage over what is
    // still whole.
    auto check = queryText(c.db, "PRAGMA quick_check(1)");
    bool damaged = !check || *check != "ok";
    // Closing would fold the log into the file: not into a damaged one.
    if (damaged) sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(c.release(), path));
    store->m_damaged = damaged;
    if (!store->prepare()) return refuse(path, "cannot be set up: " + std::string(sqlite3_errmsg(store->m_db)));
    store->m_notice = tightenModes(path);
    store->m_lockFd = attempt.keep();
    store->m_nameSync = name.start();
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory() {
    sqlite3* db = nullptr;
    char setup[192];
    std::snprintf(setup, sizeof setup, "%s; PRAGMA application_id=%d;", kCreateTable, kApplicationId);
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !exec(db, setup)) {
        std::fprintf(stderr, "KeyValueStore: cannot create an in-memory store: %s\n",
                     db ? sqlite3_errmsg(db) : "out of memory");
        std::abort();
    }
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(db, ":memory:"));
    if (!store->prepare()) {
        std::fprintf(stderr, "KeyValueStore: cannot prepare an in-memory store\n");
        std::abort();
    }
    return store;
}

KeyValueStore::KeyValueStore(sqlite3* db, std::string path, int lockFd)
    : m_db(db), m_path(std::move(path)), m_lockFd(lockFd) {}

KeyValueStore::~KeyValueStore() {
    nameOnDisk();
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
    sqlite3_close(m_db);
    // The lock goes last, once the file is closed; its file stays.
    if (m_lockFd >= 0) ::close(m_lockFd);
}

bool KeyValueStore::prepare() {
    return sqlite3_prepare_v3(m_db, "SELECT kind, value FROM kv WHERE key = ?1", -1,
                              SQLITE_PREPARE_PERSISTENT, &m_select, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(m_db,
                              "INSERT INTO kv(key, kind, value) VALUES(?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                              "value = excluded.value",
                              -1, SQLITE_PREPARE_PERSISTENT, &m_upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(m_db, "DELETE FROM kv WHERE key = ?1", -1,
                              SQLITE_PREPARE_PERSISTENT, &m_delete, nullptr) == SQLITE_OK;
}

std::optional<KeyValueStore::Raw> KeyValueStore::read(const std::string& key, bool* failed) const {
    std::optional<Raw> raw;
    sqlite3_bind_text(m_select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(m_select);
    if (failed) *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        int kind = sqlite3_column_int(m_select, 0);
        if (kind >= 0 && kind <= 2) {
            Raw r{static_cast<Kind>(kind), {}, 0};
            if (r.kind == Kind::Text) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_select, 1));
                int n = sqlite3_column_bytes(m_select, 1);
                if (p) r.text.assign(p, static_cast<std::size_t>(n));
            } else {
                r.number = sqlite3_column_int64(m_select, 1);
            }
            raw = std::move(r);
        }
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return raw;
}

Status KeyValueStore::step(sqlite3_stmt* statement, const std::string& key) {
    int rc = sqlite3_step(statement);
    Status result;
    if (rc != SQLITE_DONE)
        result = Failure{"\"" + key + "\" could not be stored in " + m_path + ": " + sqlite3_errstr(rc)};
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}

Status KeyValueStore::refuseDamaged(const std::string& key) const {
    return Failure{"\"" + key + "\" was not stored: " + m_path + " is damaged and is kept as it is"};
}

void KeyValueStore::nameOnDisk() {
    if (!m_nameSync) return;
    std::unique_lock<std::mutex> lock(m_nameSync->mutex);
    m_nameSync->changed.wait(lock, [this] { return m_nameSync->done; });
    lock.unlock();
    m_nameSync.reset();
}

Status KeyValueStore::write(const std::string& key, Kind kind, const std::string* text,
                            std::int64_t number) {
    if (m_damaged) return refuseDamaged(key);
    nameOnDisk();
    // Screens write some keys on every hand-over (the advert flag); a value
    // that is already there costs a read, not a synced commit.
    if (auto current = read(key); current && current->kind == kind &&
                                  (text ? current->text == *text : current->number == number))
        return {};
    sqlite3_bind_text(m_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(m_upsert, 2, static_cast<int>(kind));
    if (text)
        sqlite3_bind_text(m_upsert, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    else
        sqlite3_bind_int64(m_upsert, 3, number);
    ++m_changes;
    // A failed write leaves the previous value in place; the caller tells
    // the user.
    return step(m_upsert, key);
}

Status KeyValueStore::begin() {
    nameOnDisk();
    if (m_inTransaction) return Failure{"a transaction on " + m_path + " is already open"};
    if (m_damaged) return Failure{"the store " + m_path + " is damaged and is kept as it is"};
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Failure{"the store " + m_path + " could not be written: " + sqlite3_errmsg(m_db)};
    m_inTransaction = true;
    return {};
}

Status KeyValueStore::commit() {
    m_inTransaction = false;
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return {};
    ++m_changes;  // rolled back below
    Failure failed{"the store " + m_path + " could not be written: " + sqlite3_errmsg(m_db)};
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failed;
}

Status KeyValueStore::rollback(Status why) {
    m_inTransaction = false;
    ++m_changes;
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return why;
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) const {
    auto raw = read(key);
    if (!raw || raw->kind == Kind::Text) return defaultValue;
    return raw->number != 0;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) const {
    auto raw = read(key);
    if (!raw || raw->kind == Kind::Text) return defaultValue;
    if (raw->kind == Kind::Bool) return raw->number != 0 ? 1 : 0;
    return static_cast<int>(raw->number);
}

std::string KeyValueStore::getString(const std::string& key, const std::string& defaultValue) const {
    auto raw = read(key);
    if (!raw) return defaultValue;
    switch (raw->kind) {
        case Kind::Text: return std::move(raw->text);
        case Kind::Bool: return raw->number != 0 ? "1" : "0";
        case Kind::Int: return std::to_string(static_cast<int>(raw->number));
    }
    return defaultValue;
}

bool KeyValueStore::contains(const std::string& key) const { return read(key).has_value(); }

Result<std::string> KeyValueStore::tryGetString(const std::string& key, const std::string& defaultValue) const {
    bool failed = false;
    auto raw = read(key, &failed);
    if (failed) return Failure{"\"" + key + "\" could not be read from " + m_path + ": " + sqlite3_errmsg(m_db)};
    if (!raw) return defaultValue;
    switch (raw->kind) {
        case Kind::Text: return std::move(raw->text);
        case Kind::Bool: return std::string(raw->number != 0 ? "1" : "0");
        case Kind::Int: return std::to_string(static_cast<int>(raw->number));
    }
    return defaultValue;
}

Result<std::vector<std::string>> KeyValueStore::allKeys() const {
    Statement s;
    std::vector<std::string> keys;
    int rc = sqlite3_prepare_v2(m_db, "SELECT key FROM kv", -1, &s.stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
        keys.emplace_back(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) return Failure{"the keys of " + m_path + " could not be read: " + sqlite3_errmsg(m_db)};
    return keys;
}

Result<std::string> KeyValueStore::startOver() {
    nameOnDisk();
    if (!m_damaged) return Failure{"the store " + m_path + " is not damaged; it is kept"};
    std::string aside = m_path + ".damaged";
    for (int n = 2; exists(aside) || exists(aside + "-wal"); ++n) aside = m_path + ".damaged-" + std::to_string(n);
    // Let go of the file first: nothing of ours may write to it while it
    // moves.
    sqlite3_finalize(std::exchange(m_select, nullptr));
    sqlite3_finalize(std::exchange(m_upsert, nullptr));
    sqlite3_finalize(std::exchange(m_delete, nullptr));
    sqlite3_close(std::exchange(m_db, nullptr));
    auto reopenDamaged = [&](const std::string& why) -> Result<std::string> {
        if (m_lockFd >= 0) ::close(std::exchange(m_lockFd, -1));
        auto again = open(m_path);
        if (again) {
            takeOver(**again);
        }
        return Failure{"the store " + m_path + " could not be started over: " + why};
    };
    if (::rename(m_path.c_str(), aside.c_str()) != 0) return reopenDamaged(errnoText(errno));
    for (const char* suffix : {"-wal", "-shm"}) {
        if (exists(m_path + suffix)) (void)::rename((m_path + suffix).c_str(), (aside + suffix).c_str());
    }
    if (m_lockFd >= 0) ::close(std::exchange(m_lockFd, -1));
    auto fresh = open(m_path);
    if (!fresh) {
        // Back where it was, so that nothing is lost.
        for (const char* suffix : {"-wal", "-shm"}) {
            if (exists(aside + suffix)) (void)::rename((aside + suffix).c_str(), (m_path + suffix).c_str());
        }
        ::unlink(m_path.c_str());
        (void)::rename(aside.c_str(), m_path.c_str());
        return reopenDamaged(fresh.error());
    }
    takeOver(**fresh);
    return aside;
}

void KeyValueStore::takeOver(KeyValueStore& other) {
    nameOnDisk();
    other.nameOnDisk();
    // `other` closes what this one held (nothing, after startOver let go).
    std::swap(m_db, other.m_db);
    std::swap(m_select, other.m_select);
    std::swap(m_upsert, other.m_upsert);
    std::swap(m_delete, other.m_delete);
    std::swap(m_lockFd, other.m_lockFd);
    m_damaged = other.m_damaged;
    ++m_changes;
}

Status KeyValueStore::compact() {
    nameOnDisk();
    if (m_damaged) return Failure{"the store " + m_path + " is damaged and is kept as it is"};
    if (m_inTransaction) return Failure{"the store " + m_path + " cannot be compacted inside a transaction"};
    if (m_path == ":memory:") return {};
    // VACUUM itself goes through the log, so the log is emptied after it too.
    for (const char* sql : {"PRAGMA wal_checkpoint(TRUNCATE)", "VACUUM", "PRAGMA wal_checkpoint(TRUNCATE)"}) {
        Statement s;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &s.stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            // A checkpoint that could not finish (another reader) says so in
            // its first column.
            if (sqlite3_column_count(s.stmt) >= 1 && sqlite3_column_int(s.stmt, 0) != 0) rc = SQLITE_BUSY;
            else rc = SQLITE_OK;
            if (rc != SQLITE_OK) break;
        }
        if (rc != SQLITE_DONE)
            return Failure{"the store " + m_path + " could not be compacted: " +
                           (rc == SQLITE_BUSY ? std::string("another program is reading it") : sqlite3_errmsg(m_db))};
    }
    return {};
}

Status KeyValueStore::setBool(const std::string& key, bool value) {
    return write(key, Kind::Bool, nullptr, value ? 1 : 0);
}

Status KeyValueStore::setInt(const std::string& key, int value) { return write(key, Kind::Int, nullptr, value); }

Status KeyValueStore::setString(const std::string& key, const std::string& value) {
    return write(key, Kind::Text, &value, 0);
}

Status KeyValueStore::remove(const std::string& key) {
    if (m_damaged) return refuseDamaged(key);
    nameOnDisk();
    sqlite3_bind_text(m_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    ++m_changes;
    return step(m_delete, key);
}

}  // namespace nm
