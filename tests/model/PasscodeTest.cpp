#include "model/Passcode.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "model/Settings.h"
#include "InMemoryStore.h"
#include "store/KeyValueStore.h"
#include "support/FaultVfs.h"

namespace nm {
namespace {

// Checks of the argon2id form cost about 0.1 s each with the limits new
// passcodes get; the rules are checked on forms made with libsodium's least
// limits (the limits travel in the stored text), the real cost a few times.
class Passcode : public InMemoryStoreTest {
protected:
    std::string stored() { return store().getString(keys::kAppPass, ""); }

    static std::string cheapArgon2(const std::string& passcode) {
        EXPECT_EQ(sodium_init() < 0, false);
        char out[crypto_pwhash_STRBYTES];
        EXPECT_EQ(crypto_pwhash_str_alg(out, passcode.data(), passcode.size(), crypto_pwhash_OPSLIMIT_MIN,
                                        crypto_pwhash_MEMLIMIT_MIN, crypto_pwhash_ALG_ARGON2ID13),
                  0);
        return out;
    }
};

TEST_F(Passcode, WithoutAStoredPasscodeEveryTextOpens) {
    EXPECT_TRUE(CheckPasscode(store(), ""));
    EXPECT_TRUE(CheckPasscode(store(), "123456"));
    EXPECT_FALSE(store().contains(keys::kAppPass));
}

TEST_F(Passcode, NewPasscodesAreArgon2idWithTheInteractiveLimitsAndAFreshSaltEachTime) {
    EXPECT_TRUE(SetPasscode(store(), "123456"));
    std::string first = stored();
    EXPECT_TRUE(SetPasscode(store(), "123456"));
    std::string second = stored();
    EXPECT_NE(first, second);
    for (const std::string& form : {first, second}) {
        EXPECT_EQ(form.rfind("$argon2id$v=19$m=65536,t=2,p=1$", 0), 0u) << form;
        EXPECT_TRUE(isArgon2Passcode(form));
        EXPECT_FALSE(isHashedPasscode(form));
    }
    EXPECT_TRUE(store().setString(keys::kAppPass, first));
    EXPECT_TRUE(CheckPasscode(store(), "123456"));
    EXPECT_FALSE(CheckPasscode(store(), "123465"));
    EXPECT_EQ(stored(), first);  // an argon2id value is never rewritten
}

TEST_F(Passcode, OnlyTheExactTextOpens) {
    const std::string form = cheapArgon2("123456");
    EXPECT_TRUE(store().setString(keys::kAppPass, form));
    for (const char* wrong : {"", "12345", "1234567", "123456 ", " 123456", "654321", "$argon2id$"}) {
        EXPECT_FALSE(CheckPasscode(store(), wrong)) << wrong;
    }
    EXPECT_TRUE(CheckPasscode(store(), "123456"));
    EXPECT_EQ(stored(), form);
}

TEST_F(Passcode, TheOlderDigestFormIsSaltThenDigestOfSaltAndPasscode) {
    const unsigned char zeros[16] = {};
    EXPECT_EQ(hashedPasscode("1234", zeros),
              "sha256:00000000000000000000000000000000:"
              "e4ae0c82639990744974cc3495a82432d8c5366e5e5f1796b2f9a36ad12664b5");
    const unsigned char counting[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(hashedPasscode("mật", counting),
              "sha256:000102030405060708090a0b0c0d0e0f:"
              "77db92e2c5efd705455f3b3bcda9a33ea2633d6fb99d98287e240635130ad1e8");
}

// The forms earlier versions stored: a wrong text leaves them as they are,
// the right one opens once and leaves the argon2id form behind.
TEST_F(Passcode, OlderFormsOpenWithTheRightTextAndAreThenHeldAsArgon2id) {
    const unsigned char salt[16] = {9, 8, 7};
    std::string digest = hashedPasscode("4321", salt);
    std::string upper = digest;  // not the digest form: a plain value
    upper[10] = 'A';
    struct Case {
        const char* what;
        std::function<Status(KeyValueStore&)> store;
        std::string right, wrong;
    };
    const Case cases[] = {
        {"digest", [&](KeyValueStore& s) { return s.setString(keys::kAppPass, digest); }, "4321", "1234"},
        {"plain", [](KeyValueStore& s) { return s.setString(keys::kAppPass, "4321"); }, "4321", "43210"},
        {"number", [](KeyValueStore& s) { return s.setInt(keys::kAppPass, 2468); }, "2468", "1357"},
        {"nearly a digest", [&](KeyValueStore& s) { return s.setString(keys::kAppPass, upper); }, upper, digest},
    };
    std::string lastUpgraded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.store(store()));
        const std::string before = stored();
        EXPECT_FALSE(CheckPasscode(store(), c.wrong));
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(CheckPasscode(store(), c.right));
        EXPECT_TRUE(isArgon2Passcode(stored())) << stored();
        lastUpgraded = stored();
    }
    // The upgraded form opens with the same text (one check at full cost).
    EXPECT_TRUE(CheckPasscode(store(), upper));
    EXPECT_EQ(stored(), lastUpgraded);
}

TEST_F(Passcode, AnEmptyPasscodeTurnsTheLockOff) {
    EXPECT_TRUE(store().setString(keys::kAppPass, cheapArgon2("1234")));
    EXPECT_TRUE(settings::hasPasscode(store()));
    EXPECT_TRUE(SetPasscode(store(), ""));
    EXPECT_EQ(stored(), "");
    EXPECT_FALSE(settings::hasPasscode(store()));
    EXPECT_TRUE(CheckPasscode(store(), "anything"));
}

TEST_F(Passcode, OnlyAWellFormedDigestCountsAsTheDigestForm) {
    std::string valid = "sha256:000102030405060708090a0b0c0d0e0f:"
                        "77db92e2c5efd705455f3b3bcda9a33ea2633d6fb99d98287e240635130ad1e8";
    std::string upper = valid;
    upper[10] = 'A';
    const std::pair<std::string, bool> cases[] = {
        {valid, true},
        {upper, false},
        {valid.substr(0, 103), false},
        {valid + "0", false},
        {"sha256-" + valid.substr(7), false},
        {valid.substr(0, 39) + "-" + valid.substr(40), false},
        {"sha256:", false},
        {"", false},
    };
    for (const auto& [text, hashed] : cases) EXPECT_EQ(isHashedPasscode(text), hashed) << text;
}

}  // namespace
}  // namespace nm

namespace nm {
namespace {

// A passcode that cannot be read (a bad sector, a damaged store) is no
// missing passcode: the lock stays, and no text opens it.
TEST(PasscodeReadFails, ALockThatCannotBeReadStaysShutForEveryText) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "nm-pass-read-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string file = (dir / "ninemoons.db").string();
    {
        auto opened = KeyValueStore::open(file);
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_TRUE(SetPasscode(**opened, "2468"));
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        nmtest::FaultVfs& vfs = nmtest::FaultVfs::install();
        auto opened = KeyValueStore::open(file);
        if (!opened) _exit(3);
        sqlite3* other = nullptr;  // another program's write: the next read goes to the disk
        if (sqlite3_open(file.c_str(), &other) != SQLITE_OK ||
            sqlite3_exec(other, "INSERT INTO kv VALUES('isAbs', 0, 0)", nullptr, nullptr, nullptr) != SQLITE_OK)
            _exit(4);
        sqlite3_close(other);
        vfs.failReads(true);
        if (!settings::hasPasscode(**opened)) _exit(5);
        if (CheckPasscode(**opened, "") || CheckPasscode(**opened, "2468")) _exit(6);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace nm
