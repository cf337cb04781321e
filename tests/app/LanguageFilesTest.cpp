// The shipped language files: every key the app can look up has a text in
// both languages, and no line of either file is lost to the reader's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShownWeeks.h"
#include "model/LanguageFile.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"
#include "toolkit/Resources.h"

namespace nm {
namespace {

namespace fs = std::filesystem;

// Keys that are built at run time or named only in tables, so that no
// literal LocalizedString(ctx, "...") in the sources gives them away.
std::vector<std::string> keysTheAppLooksUp() {
    std::vector<std::string> keys = {
        // passcode lock, first-run setup
        "ePW", "ePWN", "wPWN", "login", "close", "LbFirst", "duedate", "LbStartDate", "LbSetupHelp",
        "LbBtContinue", "LbDisclaimer",
        // home
        "today", "reminder", "cdMonth", "cdMonths", "cdDay", "cdDays", "cdHour", "cdHours", "cdLeft",
        // day notes and their dialogs
        "intercourse", "symptoms", "moods", "temperrature", "weight", "medicine", "editNote", "save",
        // settings list and panels
        "setting", "genneSt", "firstDOW", "firstDOWN", "abstine", "abstineN", "abstineNNN", "backup",
        "backupN", "pass", "passN", "changeLang", "changeLangN", "deleteRs", "deleteRsN", "rate", "rateN",
        "share", "shareN", "enable", "disable", "en", "vn", "pW", "passNN", "deleteN", "deleteNN", "Ok",
        // backup, sign-up, chat
        "signin", "uname", "Unames", "btBa", "btRs", "chat", "Message", "wsup", "wsFWarn", "wlFWarn",
        "wInter", "wBaC", "wBaF", "wBaP", "wResC", "wResF", "wConnect",
        // refused numbers and names, failed reads, a damaged store
        "wTempRange", "wWeightRange", "wNameChars", "wReadFail", "wDamaged", "wDamagedStart", "wDamagedKeep",
        "wStartedOver", "wStartOverFailed",
        // message boxes and the desktop host
        "ok", "dtShareDone", "dtQuitTitle", "dtQuitText",
        // the guidance
        "stg1", "stg2", "stg3", "foodRc",
        // calendar names
        "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
        "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun",
        "January", "February", "March", "April", "May", "June", "July", "August", "September",
        "October", "November", "December",
    };
    for (int i = 1; i <= 6; ++i) keys.push_back("foodRc" + std::to_string(i));
    for (int week : weeksTheCountShows()) {
        keys.push_back(weekTextKey(week));
        if (showsWeekNote(week)) keys.push_back(weekNoteKey(week));
    }
    return keys;
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool isValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = lead < 0x80             ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

// The text a value stands for: "\n" in the file is a line break on screen.
std::string unescaped(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += value[i];
        }
    }
    return out;
}

class LanguageFiles : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_ctx.resources().setRoots({NM_ASSETS_DIR});
        m_ctx.resources().setSearchPaths({"fonts", "lang"});
        EXPECT_TRUE(settings::setLanguage(m_ctx.store(), GetParam()));
    }
    bool isVietnamese() const { return std::string(GetParam()) == kLanguageVietnamese; }
    fs::path file() const { return fs::path(NM_ASSETS_DIR) / "lang" / GetParam(); }

    // A key without a text comes back as the very pointer passed in; English
    // names such as "Monday" are their own text, so presence is told by the
    // pointer, not by comparing the words.
    void expectText(const std::string& key, const std::string& where = "") {
        const char* text = LocalizedString(m_ctx, key.c_str());
        EXPECT_NE(text, key.c_str()) << "no text for \"" << key << "\" " << where;
        EXPECT_STRNE(text, "") << key;
        if (isVietnamese()) {
            EXPECT_STRNE(text, key.c_str()) << "left untranslated: " << key;
        }
    }

    AppContext m_ctx{KeyValueStore::openInMemory()};
};

TEST_P(LanguageFiles, EveryKeyTheScreensLookUpHasItsOwnText) {
    for (const std::string& key : keysTheAppLooksUp()) expectText(key);
}

TEST_P(LanguageFiles, EveryWeekOfTheHomeScreenHasItsGuidanceAndWeeksOneToFourNoFoodLine) {
    for (int week : weeksTheCountShows()) {
        std::string where = "in week " + std::to_string(week);
        expectText(stageKey(week), where);
        expectText(weekTextKey(week), where);
        if (showsWeekNote(week)) expectText(weekNoteKey(week), where);
        if (showsFoodAdvice(week)) {
            expectText(kFoodHeadingKey, where);
            expectText(foodKey(week), where);
        } else {
            // The advice line is looked up with the empty key, which must
            // stay without a text so that the line shows nothing.
            EXPECT_STREQ(LocalizedString(m_ctx, foodKey(week)), "") << where;
        }
    }
}

TEST_P(LanguageFiles, EveryLineIsBlankACommentOrAPairTheReaderKeepsWhole) {
    std::string bytes = readWhole(file());
    ASSERT_FALSE(bytes.empty()) << file();
    // The reader drops the last byte, which must be the final line break.
    ASSERT_EQ(bytes.back(), '\n');
    EXPECT_NE(bytes.substr(bytes.size() - std::min<std::size_t>(2, bytes.size())), "\n\n")
        << "one line break at the end, not more";
    EXPECT_TRUE(isValidUtf8(bytes));

    const std::regex pair(R"re("([^"]+)" = "(.*)";)re");
    std::set<std::string> seen;
    std::istringstream lines(bytes.substr(0, bytes.size() - 1));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string at = std::string(GetParam()) + " line " + std::to_string(number) + ": " + line;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (line.rfind("//", 0) == 0) continue;  // a comment line
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, pair)) << at;
        // The reader skips any line holding these, so a value cannot hold them.
        EXPECT_EQ(line.find("//"), std::string::npos) << at;
        EXPECT_EQ(line.find("/*"), std::string::npos) << at;
        std::string key = m[1], value = m[2];
        EXPECT_FALSE(value.empty()) << at;
        EXPECT_TRUE(seen.insert(key).second) << "a second line for the key is never read: " << at;
        // The line on its own must come back exactly as written: no quote,
        // semicolon or blank lost at either end of the value.
        LanguageTable alone = parseLanguageFile(line + "\n");
        ASSERT_EQ(alone.size(), 1u) << at;
        EXPECT_EQ(alone.begin()->first, key) << at;
        EXPECT_EQ(alone.begin()->second, unescaped(value)) << at;
    }
}

TEST(LanguageFilesBoth, DefineTheSameKeys) {
    auto keysOf = [](const char* name) {
        std::set<std::string> keys;
        for (const auto& [key, value] : parseLanguageFile(readWhole(fs::path(NM_ASSETS_DIR) / "lang" / name)))
            keys.insert(key);
        return keys;
    };
    std::set<std::string> english = keysOf(kLanguageEnglish), vietnamese = keysOf(kLanguageVietnamese);
    for (const auto& key : english) EXPECT_TRUE(vietnamese.count(key)) << "only in English: " << key;
    for (const auto& key : vietnamese) EXPECT_TRUE(english.count(key)) << "only in Vietnamese: " << key;
}

// Every LocalizedString(ctx, "...") written in the sources (whatever names
// the context), read when the test runs.
std::set<std::string> literalKeysInSources() {
    const std::regex call(R"re(LocalizedString\s*\(\s*[\w.*>()-]+?\s*,\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(NM_SOURCE_DIR)) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::string text = readWhole(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            if (!(*it)[1].str().empty()) keys.insert((*it)[1]);
    }
    return keys;
}

TEST_P(LanguageFiles, EveryKeyWrittenInTheSourcesHasAText) {
    ASSERT_TRUE(fs::is_directory(NM_SOURCE_DIR)) << NM_SOURCE_DIR;
    std::set<std::string> keys = literalKeysInSources();
    ASSERT_FALSE(keys.empty()) << "no LocalizedString(ctx, \"...\") found under " << NM_SOURCE_DIR;
    for (const std::string& key : keys) expectText(key, "(written in the sources)");
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageFiles, ::testing::Values(kLanguageEnglish, kLanguageVietnamese),
                         [](const ::testing::TestParamInfo<const char*>& language) {
                             return std::string(language.param) == kLanguageEnglish ? "English" : "Vietnamese";
                         });

}  // namespace
}  // namespace nm
