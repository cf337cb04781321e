#include "store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/FaultVfs.h"

namespace fs = std::filesystem;

namespace {

// Root passes every permission check; a test of a read-only file or folder
// lowers the powers that let it, for as long as it lives (this thread only;
// nothing to do for an ordinary user).
class WithoutPermissionBypass {
public:
    WithoutPermissionBypass() {
        if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutPermissionBypass() {
        if (m_lowered) syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPermissionBypass(const WithoutPermissionBypass&) = delete;
    WithoutPermissionBypass& operator=(const WithoutPermissionBypass&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

mode_t modeOf(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Each test gets a folder of its own under the system's temporary folder.
class KeyValueStoreFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nm-kv-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    std::string path(const char* name = "ninemoons.db") const { return (m_dir / name).string(); }

    // The names in the folder, sorted.
    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<nm::KeyValueStore> openOrFail(
        const std::string& p, std::chrono::milliseconds busyWait = nm::KeyValueStore::kBusyWait) {
        auto opened = nm::KeyValueStore::open(p, busyWait);
        EXPECT_TRUE(opened.ok()) << opened.error();
        return opened.ok() ? std::move(*opened) : nullptr;
    }

    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeBytes(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }

    fs::path m_dir;
};

TEST(KeyValueStore, MissingKeysGiveTheReadersDefault) {
    auto store = nm::KeyValueStore::openInMemory();
    EXPECT_EQ(store->getInt("kStartDate"), 0);
    EXPECT_EQ(store->getInt("kStartDate", -7), -7);
    EXPECT_TRUE(store->getBool("isMonFirst", true));
    EXPECT_FALSE(store->getBool("isAbs"));
    EXPECT_EQ(store->getString("appPass"), "");
    EXPECT_EQ(store->getString("kUserName", "noname"), "noname");
    EXPECT_FALSE(store->contains("ad"));
}

TEST(KeyValueStore, TextsRoundTripByteForByte) {
    const std::vector<std::string> texts = {
        "",
        "a|b|c|",
        "1,2,,3",
        "he said \"no\" and 'yes'; DROP TABLE kv; --",
        "Thứ Hai, ngày 5 tháng 3 năm 2024 — ằ ẵ ệ ỗ ợ ự ỵ",
        "emoji 🤰🏽 outside the basic plane",
        std::string(100 * 1024, 'x') + "end",
    };
    auto store = nm::KeyValueStore::openInMemory();
    for (const auto& text : texts) {
        EXPECT_TRUE(store->setString("5-2-2024", text));
        EXPECT_EQ(store->getString("5-2-2024", "default"), text);
        EXPECT_TRUE(store->contains("5-2-2024"));
    }
}

TEST(KeyValueStore, KeysAreTakenLiterallyNotAsSql) {
    auto store = nm::KeyValueStore::openInMemory();
    EXPECT_TRUE(store->setString("a' OR '1'='1", "odd"));
    EXPECT_TRUE(store->setString("plain", "plain"));
    EXPECT_EQ(store->getString("a' OR '1'='1"), "odd");
    EXPECT_EQ(store->getString("plain"), "plain");
    EXPECT_TRUE(store->remove("a' OR '1'='1"));
    EXPECT_EQ(store->getString("plain"), "plain");
}

TEST(KeyValueStore, IntegersAndBooleansRoundTrip) {
    auto store = nm::KeyValueStore::openInMemory();
    for (int v : {0, 1, -1, 1709596800, INT32_MIN, INT32_MAX}) {
        EXPECT_TRUE(store->setInt("kEndDate", v));
        EXPECT_EQ(store->getInt("kEndDate", 42), v);
    }
    EXPECT_TRUE(store->setBool("isAbs", true));
    EXPECT_TRUE(store->getBool("isAbs"));
    EXPECT_TRUE(store->setBool("isAbs", false));
    EXPECT_FALSE(store->getBool("isAbs", true));
}

struct Conversion {
    const char* stored;
    int asInt;      // read with default 77
    bool asBool;    // read with default true
    std::string asText;  // read with default "dflt"
};

TEST(KeyValueStore, ReadsOfAnotherKindConvertAsDocumented) {
    const std::vector<Conversion> cases = {
        {"bool true", 1, true, "1"},
        {"bool false", 0, false, "0"},
        {"int 5", 5, true, "5"},
        {"int 0", 0, false, "0"},
        {"int -3", -3, true, "-3"},
        {"text 12", 77, true, "12"},
        {"text empty", 77, true, ""},
    };
    auto store = nm::KeyValueStore::openInMemory();
    EXPECT_TRUE(store->setBool("bool true", true));
    EXPECT_TRUE(store->setBool("bool false", false));
    EXPECT_TRUE(store->setInt("int 5", 5));
    EXPECT_TRUE(store->setInt("int 0", 0));
    EXPECT_TRUE(store->setInt("int -3", -3));
    EXPECT_TRUE(store->setString("text 12", "12"));
    EXPECT_TRUE(store->setString("text empty", ""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(store->getInt(c.stored, 77), c.asInt);
        EXPECT_EQ(store->getBool(c.stored, true), c.asBool);
        EXPECT_EQ(store->getString(c.stored, "dflt"), c.asText);
    }
}

TEST(KeyValueStore, AValueTakesTheKindOfItsLastWrite) {
    auto store = nm::KeyValueStore::openInMemory();
    EXPECT_TRUE(store->setString("ad", "yes"));
    EXPECT_TRUE(store->setBool("ad", true));
    EXPECT_EQ(store->getInt("ad"), 1);
    EXPECT_TRUE(store->setInt("ad", 9));
    EXPECT_EQ(store->getString("ad"), "9");
}

TEST(KeyValueStore, RemovedKeysReadAsDefault) {
    auto store = nm::KeyValueStore::openInMemory();
    EXPECT_TRUE(store->setInt("kStartDate", 1700000000));
    EXPECT_TRUE(store->setString("listNote", "1-0-2024,"));
    EXPECT_TRUE(store->remove("kStartDate"));
    EXPECT_TRUE(store->remove("never-set"));
    EXPECT_FALSE(store->contains("kStartDate"));
    EXPECT_EQ(store->getInt("kStartDate", 0), 0);
    EXPECT_EQ(store->getString("listNote"), "1-0-2024,");
}

// Readers keep what they read (the text lookup keeps the language) until
// the change count moves: every change must move it, and reads and writes
// of the value already there must not.
TEST(KeyValueStore, TheChangeCountMovesWithEveryChangeAndOnlyThen) {
    struct Case {
        const char* what;
        std::function<void(nm::KeyValueStore&)> step;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"a new value", [](nm::KeyValueStore& s) { (void)s.setString("language", "Localized_vn.json"); }, true},
        {"the same value again", [](nm::KeyValueStore& s) { (void)s.setString("language", "Localized_vn.json"); }, false},
        {"a read", [](nm::KeyValueStore& s) { (void)s.getString("language"); }, false},
        {"another kind", [](nm::KeyValueStore& s) { (void)s.setInt("language", 1); }, true},
        {"a removal", [](nm::KeyValueStore& s) { (void)s.remove("language"); }, true},
        {"a transaction undone",
         [](nm::KeyValueStore& s) {
             (void)s.transaction([&]() -> nm::Status { return nm::Failure{"given up"}; });
         },
         true},
    };
    auto store = nm::KeyValueStore::openInMemory();
    for (const Case& c : cases) {
        std::uint64_t before = store->changeCount();
        c.step(*store);
        EXPECT_EQ(store->changeCount() != before, c.moves) << c.what;
    }
}

// Notes are intimate: once removed or overwritten, their bytes are gone from
// the file, whatever options the SQLite library was built with.
TEST_F(KeyValueStoreFile, RemovedAndOverwrittenNotesLeaveNoBytesInTheFile) {
    const std::string p = path();
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->setString("5-2-2024", "|nausea-secret-one|||||||"));
        ASSERT_TRUE(store->setString("6-2-2024", "|bleeding-secret-two|||||||"));
        ASSERT_TRUE(store->remove("5-2-2024"));
        ASSERT_TRUE(store->setString("6-2-2024", "||||||||"));
    }
    std::string bytes = bytesOf(p);
    for (const char* name : {"-wal", "-shm"}) bytes += bytesOf(p + name);
    EXPECT_EQ(bytes.find("secret-one"), std::string::npos);
    EXPECT_EQ(bytes.find("secret-two"), std::string::npos);
}

TEST_F(KeyValueStoreFile, OpenCreatesAMissingFileAndReopenKeepsValues) {
    const std::string p = path();
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->path(), p);
        EXPECT_TRUE(store->setBool("isMonFirst", false));
        EXPECT_TRUE(store->setInt("kStartDate", 1700000000));
        EXPECT_TRUE(store->setString("language", "Localized_vn.json"));
        EXPECT_TRUE(store->setString("gone", "x"));
        EXPECT_TRUE(store->remove("gone"));
    }
    EXPECT_TRUE(fs::exists(p));
    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->getBool("isMonFirst", true));
    EXPECT_EQ(store->getInt("kStartDate"), 1700000000);
    EXPECT_EQ(store->getString("language"), "Localized_vn.json");
    EXPECT_FALSE(store->contains("gone"));
}

TEST_F(KeyValueStoreFile, AnEmptyFileIsTakenAsANewStore) {
    const std::string p = path();
    writeBytes(p, "");
    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->setInt("kEndDate", 3));
    EXPECT_EQ(store->getInt("kEndDate"), 3);
}

TEST_F(KeyValueStoreFile, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    const std::string p = path();
    const std::string record = "1|headache|calm|36.6|54.2|none|walked|";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto opened = nm::KeyValueStore::open(p);
        if (!opened) _exit(3);
        if (!(*opened)->setString("5-2-2024", record)) _exit(5);
        if (!(*opened)->setBool("ad", true)) _exit(5);
        raise(SIGKILL);
        _exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getString("5-2-2024"), record);
    EXPECT_EQ(store->getInt("ad"), 1);
}

// Another program holding the store's write lock past the wait (or a disk
// that refuses writes): every write says so, names the key, and the old
// value stays.
TEST_F(KeyValueStoreFile, AWriteThatCannotBeStoredIsReportedAndKeepsTheOldValue) {
    const std::string p = path();
    auto store = openOrFail(p, std::chrono::milliseconds(0));
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->setString("5-2-2024", "old|"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    nm::Status written = store->setString("5-2-2024", "new|");
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find("5-2-2024"), std::string::npos) << written.error();
    EXPECT_FALSE(store->setBool("ad", true));
    EXPECT_FALSE(store->remove("5-2-2024"));
    EXPECT_FALSE(store->transaction([&] { return store->setInt("kStartDate", 1); }));

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(store->getString("5-2-2024"), "old|");
    EXPECT_FALSE(store->contains("ad"));
    EXPECT_TRUE(store->setString("5-2-2024", "new|"));  // and the store works again
    EXPECT_EQ(store->getString("5-2-2024"), "new|");
}

TEST(KeyValueStore, ATransactionKeepsAllItsWritesOrNone) {
    auto store = nm::KeyValueStore::openInMemory();
    EXPECT_TRUE(store->transaction([&]() -> nm::Status {
        if (nm::Status s = store->setString("listNote", "5-2-2024,"); !s) return s;
        return store->setString("5-2-2024", "a|");
    }));
    EXPECT_EQ(store->getString("5-2-2024"), "a|");

    nm::Status failed = store->transaction([&]() -> nm::Status {
        if (nm::Status s = store->setString("listNote", "5-2-2024,6-2-2024,"); !s) return s;
        return nm::Failure{"the second write failed"};
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the second write failed");
    EXPECT_EQ(store->getString("listNote"), "5-2-2024,");  // the first write went with it
    EXPECT_TRUE(store->setInt("kStartDate", 2));           // and no transaction is left open
    EXPECT_EQ(store->getInt("kStartDate"), 2);
}

TEST_F(KeyValueStoreFile, AFileThatIsNotSqliteIsRefusedAndLeftUnchanged) {
    static const char kOtherFormat[] = "SQLite format 2\0 and then some bytes of another format";
    const std::vector<std::string> junk = {
        std::string("not a database at all\n"),
        std::string("SQLite"),  // shorter than the header
        std::string(kOtherFormat, sizeof kOtherFormat - 1),
        std::string(4096, '\xff'),
    };
    for (const auto& bytes : junk) {
        const std::string p = path("junk.db");
        writeBytes(p, bytes);
        auto opened = nm::KeyValueStore::open(p);
        EXPECT_FALSE(opened.ok());
        EXPECT_NE(opened.error().find(p), std::string::npos) << opened.error();
        EXPECT_EQ(opened.error().find('\n'), std::string::npos) << opened.error();
        EXPECT_EQ(bytesOf(p), bytes);
    }
}

TEST_F(KeyValueStoreFile, AnSqliteFileOfAnotherApplicationIsRefusedAndLeftUnchanged) {
    const std::vector<const char*> schemas = {
        "CREATE TABLE contacts(name TEXT, phone TEXT); INSERT INTO contacts VALUES('An', '0901');",
        // Same table name as ours, but without our marker.
        "CREATE TABLE kv(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);",
        // Another application's marker on an otherwise empty file.
        "PRAGMA application_id = 1234; CREATE TABLE t(x);",
        // An empty database of another program: no tables, no marker.
        "PRAGMA user_version = 1;",
        "PRAGMA journal_mode = WAL; PRAGMA user_version = 1;",
        // Our marker, but not our table, or more than it.
        "PRAGMA application_id = 1313688406; CREATE TABLE notes(text);",
        "PRAGMA application_id = 1313688406;"
        "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value); CREATE TABLE t(x);",
    };
    for (const char* schema : schemas) {
        SCOPED_TRACE(schema);
        const std::string p = path("foreign.db");
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        const std::string before = bytesOf(p);

        auto opened = nm::KeyValueStore::open(p);
        EXPECT_FALSE(opened.ok());
        EXPECT_NE(opened.error().find(p), std::string::npos) << opened.error();
        EXPECT_EQ(bytesOf(p), before);
        EXPECT_EQ(folderNames(), std::vector<std::string>{"foreign.db"});  // no lock, log or index left
    }
}

TEST_F(KeyValueStoreFile, AFolderOrAMissingParentIsRefusedWithTheReason) {
    auto folder = nm::KeyValueStore::open(m_dir.string());
    EXPECT_FALSE(folder.ok());
    EXPECT_NE(folder.error().find("folder"), std::string::npos) << folder.error();

    const std::string deep = path("no-such-folder/ninemoons.db");
    auto missing = nm::KeyValueStore::open(deep);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find(deep), std::string::npos) << missing.error();
}

// A read-only store is refused without a trace: the next start, once the
// file is writable again, opens it as if nothing had happened.
TEST_F(KeyValueStoreFile, AReadOnlyStoreIsRefusedWithoutATraceAndOpensOnceWritableAgain) {
    const std::string p = path();
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->setInt("kStartDate", 5));
    }
    const std::vector<std::string> names = folderNames();
    fs::permissions(p, fs::perms::owner_read, fs::perm_options::replace);
    const std::string before = bytesOf(p);
    {
        WithoutPermissionBypass asAnyUser;
        for (int start = 0; start < 2; ++start) {
            auto opened = nm::KeyValueStore::open(p);
            ASSERT_FALSE(opened.ok());
            EXPECT_NE(opened.error().find(p), std::string::npos) << opened.error();
            EXPECT_NE(opened.error().find("read-only"), std::string::npos) << opened.error();
        }
    }
    EXPECT_EQ(bytesOf(p), before);
    EXPECT_EQ(folderNames(), names);

    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    // What an earlier version's refused start left: a read-only log and index.
    for (const char* suffix : {"-wal", "-shm"}) {
        writeBytes(p + suffix, "");
        fs::permissions(p + suffix, fs::perms::owner_read, fs::perm_options::replace);
    }
    WithoutPermissionBypass asAnyUser;
    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("kStartDate"), 5);
    EXPECT_TRUE(store->setInt("kStartDate", 6));
}

TEST_F(KeyValueStoreFile, AStoreInAReadOnlyFolderIsReportedAsReadOnly) {
    const std::string p = path();
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->setInt("kStartDate", 5));
    }
    const std::vector<std::string> names = folderNames();
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    {
        WithoutPermissionBypass asAnyUser;
        auto opened = nm::KeyValueStore::open(p);
        ASSERT_FALSE(opened.ok());
        EXPECT_NE(opened.error().find("read-only"), std::string::npos) << opened.error();
        EXPECT_EQ(opened.error().find("cannot be read"), std::string::npos) << opened.error();
        auto fresh = nm::KeyValueStore::open(path("new.db"));
        ASSERT_FALSE(fresh.ok());
        EXPECT_NE(fresh.error().find("read-only"), std::string::npos) << fresh.error();
    }
    fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(folderNames(), names);
}

// Two programs on one store lose each other's saves: the second is told
// that the store is in use, and the first keeps working.
TEST_F(KeyValueStoreFile, ASecondOpenOfAStoreInUseIsRefusedUntilTheFirstIsClosed) {
    const std::string p = path();
    auto first = openOrFail(p);
    ASSERT_TRUE(first);
    auto second = nm::KeyValueStore::open(p);
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();
    EXPECT_TRUE(first->setString("listNote", "5-2-2024,"));
    first.reset();

    auto again = openOrFail(p);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getString("listNote"), "5-2-2024,");
}

// Another connection holding the write lock for a moment (a backup tool):
// the write waits for it instead of failing at once.
TEST_F(KeyValueStoreFile, AWriteWaitsForAnotherWriterToFinish) {
    nmtest::FaultVfs& vfs = nmtest::FaultVfs::install();
    const std::string p = path();
    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO kv VALUES('isAbs', 0, 1)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    int waits = 0;
    vfs.onSleep = [&] {
        if (++waits == 1) {
            EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        }
    };
    EXPECT_TRUE(store->setBool("ad", true));
    vfs.onSleep = nullptr;
    sqlite3_close(other);
    EXPECT_GE(waits, 1);
    EXPECT_TRUE(store->getBool("isAbs"));
    EXPECT_EQ(store->getInt("ad"), 1);
}

TEST_F(KeyValueStoreFile, ANewStoreIsItsOwnersAloneWhateverTheUmask) {
    const mode_t umaskBefore = ::umask(0);
    {
        auto store = openOrFail(path());
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->setString("5-2-2024", "private|"));
        EXPECT_EQ(store->openingNotice(), "");
        for (const char* suffix : {"", "-wal", "-shm", ".lock"}) {
            EXPECT_EQ(modeOf(path() + suffix), 0600u) << suffix;
        }
    }
    ::umask(umaskBefore);
}

TEST_F(KeyValueStoreFile, AStoreThatOthersCouldReadIsMadePrivateAndSaysSoOnce) {
    const std::string p = path();
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
    }
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::others_read, fs::perm_options::replace);
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        EXPECT_NE(store->openingNotice().find(p), std::string::npos) << store->openingNotice();
        EXPECT_EQ(modeOf(p), 0600u);
        EXPECT_EQ(modeOf(p + "-wal"), 0600u);
    }
    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->openingNotice(), "");
}

// A start killed while it makes the store leaves either nothing or a whole
// store: never an empty database that a later start would take for a
// foreign one.
TEST_F(KeyValueStoreFile, AStoreKilledAtAnyWriteWhileBeingMadeOpensAfterwards) {
    const std::string p = path();
    int killed = 0;
    for (long point = 1; point < 200; ++point) {
        SCOPED_TRACE("killed before change " + std::to_string(point));
        fs::remove_all(m_dir);
        fs::create_directory(m_dir);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            nmtest::FaultVfs::install().killAt(point);
            auto opened = nm::KeyValueStore::open(p);
            _exit(opened.ok() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            break;  // past the last change: the store was made whole
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ++killed;
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->setInt("kEndDate", 3));
    }
    EXPECT_GE(killed, 3);
}

TEST_F(KeyValueStoreFile, OpeningAnExistingStoreAndRewritingAValueTouchNoFile) {
    nmtest::FaultVfs& vfs = nmtest::FaultVfs::install();
    const std::string p = path();
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->setString("listNote", "5-2-2024,"));
    }
    vfs.resetCount();
    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    EXPECT_EQ(vfs.changes(), 0) << "writes or syncs while opening";

    EXPECT_TRUE(store->setBool("ad", true));
    EXPECT_GT(vfs.changes(), 0);
    vfs.resetCount();
    EXPECT_TRUE(store->setBool("ad", true));
    EXPECT_TRUE(store->setString("listNote", "5-2-2024,"));
    EXPECT_EQ(vfs.changes(), 0) << "a value already stored was written again";
    EXPECT_TRUE(store->setInt("ad", 1));  // another kind is another value
    EXPECT_GT(vfs.changes(), 0);
    EXPECT_EQ(store->getString("ad"), "1");
}

}  // namespace

namespace {

// A store of many notes with one of its pages overwritten, as a torn write
// or a bad sector leaves it; the schema itself is whole, so it still opens.
// Returns the damaged file's bytes.
std::string makeDamagedStore(const std::string& p) {
    {
        auto opened = nm::KeyValueStore::open(p);
        EXPECT_TRUE(opened) << opened.error();
        if (!opened) return {};
        for (int i = 0; i < 400; ++i)
            EXPECT_TRUE((*opened)->setString(std::to_string(i % 28 + 1) + "-" + std::to_string(i / 28 + 1) + "-2016",
                                             "|" + std::string(120, char('a' + i % 26)) + "|||||||"));
    }
    {
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(5 * 4096 + 100);
        std::string junk(3000, '\x5a');
        f.write(junk.data(), std::streamsize(junk.size()));
    }
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(KeyValueStoreFile, AStoreThatFailsItsIntegrityCheckIsNeverWrittenTo) {
    const std::string p = path();
    const std::string damaged = makeDamagedStore(p);
    {
        auto store = openOrFail(p);
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->setString("isAbs", "x"));
        EXPECT_FALSE(store->setInt("kStartDate", 1));
        EXPECT_FALSE(store->remove("1-1-2016"));
        EXPECT_FALSE(store->transaction([&]() -> nm::Status { return {}; }));
    }
    EXPECT_EQ(bytesOf(p), damaged) << "a damaged store was written to";
}

TEST_F(KeyValueStoreFile, ADamagedStoreCanBeSetAsideWholeToStartOverWithAnEmptyOne) {
    const std::string p = path();
    const std::string damaged = makeDamagedStore(p);
    auto store = openOrFail(p);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->isDamaged());
    EXPECT_FALSE(store->compact());
    auto aside = store->startOver();
    ASSERT_TRUE(aside) << aside.error();
    EXPECT_EQ(*aside, p + ".damaged");
    EXPECT_EQ(bytesOf(*aside), damaged);  // kept whole
    EXPECT_FALSE(store->isDamaged());
    EXPECT_FALSE(store->contains("1-1-2016"));  // a new, empty store
    EXPECT_TRUE(store->setString("1-1-2016", "|restored|||||||"));
    store.reset();
    auto reopened = openOrFail(p);
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->isDamaged());
    EXPECT_EQ(reopened->getString("1-1-2016"), "|restored|||||||");
    EXPECT_FALSE(reopened->startOver());  // only a damaged store starts over
}
