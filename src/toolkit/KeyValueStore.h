#pragma once
// KeyValueStore: the persistent settings and records of the application.
//
// One SQLite file holds booleans, integers and texts under text keys. Every
// write is committed (and synced) before the call returns, so a process that
// is killed right after a write keeps it. Reads never fail: a missing key, or
// a value of a kind that cannot be read as the asked kind, gives the default.
//
//   auto opened = tk::KeyValueStore::open(dir + "/ninemoons.db");
//   if (!opened.store) { fprintf(stderr, "%s\n", opened.error.c_str()); ... }
//   opened.store->setBool("isAbs", true);
//   int v = opened.store->getInt("isAbs", 0);   // 1
//
// Conversions on read: an integer read of a stored boolean gives 1 or 0; a
// boolean read of a stored integer gives true for non-zero; a text read of a
// stored integer or boolean gives its decimal text ("1"/"0" for booleans); an
// integer or boolean read of a stored text gives the default.
//
// Threading: UI thread only. The store is not locked.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace tk {

class KeyValueStore {
public:
    struct Opened {
        std::unique_ptr<KeyValueStore> store;  // null when the file was refused
        std::string error;                     // one line, for the user, when refused
    };

    // Opens or creates the store at `path`. A file that exists but is not a
    // store of ours (not SQLite, or SQLite with foreign tables) is refused and
    // left untouched. The parent folder must exist.
    static Opened open(const std::string& path);
    // A store that lives in memory only, for tests.
    static std::unique_ptr<KeyValueStore> openInMemory();

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool getBool(const std::string& key, bool defaultValue = false) const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    bool contains(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    const std::string& path() const { return m_path; }

    // The store the running application uses. Set once by the host at start
    // (and by tests); screens take it when they are built.
    static KeyValueStore& shared();
    static void setShared(KeyValueStore* store);  // borrowed; the host owns it

private:
    enum class Kind { Bool = 0, Int = 1, Text = 2 };
    struct Raw { Kind kind; std::string text; std::int64_t number; };

    KeyValueStore(sqlite3* db, std::string path);
    bool prepare();
    std::optional<Raw> read(const std::string& key) const;
    void write(const std::string& key, Kind kind, const std::string* text, std::int64_t number);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_select = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    std::string m_path;
};

}  // namespace tk
