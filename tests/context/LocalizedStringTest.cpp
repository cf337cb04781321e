#include "context/AppContext.h"
#include "context/LocalizedString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "model/LanguageFile.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"
#include "toolkit/Resources.h"

namespace nm {
namespace {

// --- The line format ---

struct LineCase {
    const char* line;
    const char* key;
    const char* value;  // nullptr: the line adds nothing
};

TEST(LanguageFile, EachLineIsCutAtItsFirstEqualsAndCleanedInOrder) {
    const LineCase cases[] = {
        {"\"hello\" = \"Hello\";", "hello", "Hello"},
        {"\"multi\" = \"one\\ntwo\";", "multi", "one\ntwo"},
        {"\"slashes\" = \"a\\\\nb\";", "slashes", "a\\\nb"},  // left to right, once each
        {"\"semi\" = \"ends;\";", "semi", "ends;"},           // only the outer ';' and '"' go
        {"\"quote\" = \"say \"hi\" now\";", "quote", "say \"hi\" now"},
        {"\"eq\" = \"a = b\";", "eq", "a = b"},
        {"\"crlf\" = \"windows\";\r", "crlf", "windows"},
        {"\"crlf2\" = \"x\"\r\r", "crlf2", "x"},
        {"\t\"tab\"\t=\t\"v\" ", "tab", "v"},
        {"\"tight\"= \"x\";", "tight", "x"},  // loses its closing quote, found all the same
        {"bare = word", "bare", "word"},
        {"barely= word", "barel", "word"},    // the character before '=' is never the key's
        {"\"\"\"k\"\"\" = \"\"\"v\";", "k", "v"},
        {"\"url\" = \"https://example.org\";", "url", nullptr},
        {"\"c\" = \"x\"; /* note */", "c", nullptr},
        {"\"noequals\" \"lost\";", "noequals", nullptr},
        {"= \"no key\";", "", nullptr},       // '=' opening the line: an empty key
        {"x= \"one letter\";", "", nullptr},
        {"\"\" = \"empty key\";", "", nullptr},
    };
    for (const auto& c : cases) {
        LanguageTable table = parseLanguageFile(std::string(c.line) + "\n");
        auto found = table.find(c.key);
        if (c.value == nullptr) {
            EXPECT_TRUE(table.empty()) << c.line;
        } else {
            ASSERT_NE(found, table.end()) << c.line;
            EXPECT_EQ(found->second, c.value) << c.line;
            EXPECT_EQ(table.size(), 1u) << c.line;
        }
    }
}

TEST(LanguageFile, TheFirstLineForAKeyWinsAndTheLastByteIsDropped) {
    LanguageTable table = parseLanguageFile("\"k\" = \"first\";\n\"k\" = \"second\";\n\"end\" = xyz");
    EXPECT_EQ(table.at("k"), "first");
    EXPECT_EQ(table.at("end"), "xy");  // a file without its final line feed loses a byte
    EXPECT_TRUE(parseLanguageFile("").empty());
    EXPECT_TRUE(parseLanguageFile("\n").empty());
}

// --- The lookup ---

class LocalizedStringLookup : public ::testing::Test {
protected:
    void SetUp() override {
        m_ctx.resources().setRoots({NM_TEST_FIXTURES});
        m_ctx.resources().setSearchPaths({"fonts", "lang"});
    }
    nm::KeyValueStore& store() { return m_ctx.store(); }

    AppContext m_ctx{KeyValueStore::openInMemory()};
};

TEST_F(LocalizedStringLookup, AFirstLookupOnAnEmptyStoreChoosesEnglish) {
    EXPECT_STREQ(LocalizedString(m_ctx, "hello"), "Hello");
    EXPECT_EQ(settings::language(store()), kLanguageEnglish);
}

TEST_F(LocalizedStringLookup, AnEmptyStoredLanguageIsTakenAsEnglishToo) {
    EXPECT_TRUE(settings::setLanguage(store(), ""));
    EXPECT_STREQ(LocalizedString(m_ctx, "today"), "Today");
    EXPECT_EQ(settings::language(store()), kLanguageEnglish);
}

TEST_F(LocalizedStringLookup, FollowsAChangeOfTheStoredLanguageWithoutAPurge) {
    EXPECT_STREQ(LocalizedString(m_ctx, "hello"), "Hello");
    EXPECT_TRUE(settings::setLanguage(store(), kLanguageVietnamese));
    EXPECT_STREQ(LocalizedString(m_ctx, "hello"), "Xin chào");
    EXPECT_STREQ(LocalizedString(m_ctx, "today"), "Hôm nay");
    EXPECT_TRUE(settings::setLanguage(store(), kLanguageEnglish));
    EXPECT_STREQ(LocalizedString(m_ctx, "hello"), "Hello");
}

TEST_F(LocalizedStringLookup, GivesTheVeryKeyBackWhenThereIsNoText) {
    const char* keys[] = {"missing", "empty", "site", "noequals", ""};
    for (const char* key : keys) EXPECT_EQ(LocalizedString(m_ctx, key), key) << key;
    EXPECT_EQ(LocalizedString(m_ctx, std::string("missing")), "missing");
}

TEST_F(LocalizedStringLookup, ReadsTheFixtureLinesByTheFileRules) {
    EXPECT_STREQ(LocalizedString(m_ctx, "multi"), "Line one\nLine two");
    EXPECT_STREQ(LocalizedString(m_ctx, "semi"), "ends with a semicolon;");
    EXPECT_STREQ(LocalizedString(m_ctx, "quote"), "say \"hi\" now");
    EXPECT_STREQ(LocalizedString(m_ctx, "nospace"), "tight");
    EXPECT_STREQ(LocalizedString(m_ctx, "dup"), "first");
    EXPECT_STREQ(LocalizedString(m_ctx, "tabbed"), "tab value");
    EXPECT_STREQ(LocalizedString(m_ctx, "crlf"), "windows");
    // "= ..." and "\"\" = ..." define nothing: the empty key stays empty.
    EXPECT_STREQ(LocalizedString(m_ctx, ""), "");
}

TEST_F(LocalizedStringLookup, AFileThatCannotBeReadGivesKeysBack) {
    for (const char* file : {"Localized_xx.json", "Localized_empty.json"}) {
        EXPECT_TRUE(settings::setLanguage(store(), file));
        const char* key = "hello";
        EXPECT_EQ(LocalizedString(m_ctx, key), key) << file;
        EXPECT_EQ(settings::language(store()), file);
    }
}

TEST_F(LocalizedStringLookup, AStoredNameWithAFolderOpensNothing) {
    // Files that exist under the resource root, reached only by leaving the
    // language folder or by naming a hidden file.
    for (const char* name : {"../lang/Localized_en.json", "lang/Localized_en.json", "/etc/passwd",
                             "..\\lang\\Localized_en.json", ".hidden.json", "..", ""}) {
        EXPECT_TRUE(settings::setLanguage(store(), name));
        if (!*name) continue;  // empty is English, by the rule above
        const char* key = "hello";
        EXPECT_EQ(LocalizedString(m_ctx, key), key) << name;
    }
}

TEST_F(LocalizedStringLookup, KeepsTheParsedFileUntilPurged) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("nm-lang-" + std::to_string(::getpid()));
    fs::create_directories(root / "lang");
    auto write = [&](const char* text) { std::ofstream(root / "lang" / kLanguageEnglish) << text; };
    m_ctx.resources().setRoots({root.string()});

    write("\"hello\" = \"Old\";\n");
    EXPECT_STREQ(LocalizedString(m_ctx, "hello"), "Old");
    write("\"hello\" = \"New\";\n");
    EXPECT_STREQ(LocalizedString(m_ctx, "hello"), "Old");
    PurgeLocalizedStringCache(m_ctx);
    EXPECT_STREQ(LocalizedString(m_ctx, "hello"), "New");

    fs::remove_all(root);
}

}  // namespace
}  // namespace nm
