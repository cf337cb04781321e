#include "model/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "model/DayKey.h"
#include "model/DayRecord.h"
#include "model/Passcode.h"
#include "InMemoryStore.h"
#include "store/KeyValueStore.h"

namespace nm {
namespace {

using Settings = InMemoryStoreTest;

TEST_F(Settings, AnEmptyStoreReadsAsFirstUse) {
    EXPECT_EQ(settings::startDate(store()), 0);
    EXPECT_EQ(settings::endDate(store()), 0);
    EXPECT_EQ(settings::listNote(store()), "");
    EXPECT_TRUE(settings::isMonFirst(store()));
    EXPECT_FALSE(settings::isAbs(store()));
    EXPECT_EQ(settings::language(store()), kLanguageEnglish);
    EXPECT_FALSE(settings::isVietnameseDateOrder(store()));
    EXPECT_FALSE(settings::hasPasscode(store()));
    EXPECT_EQ(settings::userId(store()), "");
    EXPECT_FALSE(settings::adAllowed(store()));
}

TEST_F(Settings, EachReaderOfTheUserNameHasItsOwnStandIn) {
    EXPECT_EQ(settings::userName(store()), "");
    EXPECT_EQ(settings::chatSenderName(store()), "noname");
    EXPECT_EQ(settings::addUserName(store()), "dfName");
    const std::pair<const char*, bool> cases[] = {{"", false}, {"dfName", false}, {"Lan", true}};
    for (const auto& [name, has] : cases) {
        EXPECT_TRUE(settings::setUserName(store(), name));
        EXPECT_EQ(settings::hasUserName(store()), has) << name;
        EXPECT_EQ(settings::chatSenderName(store()), name);
    }
}

TEST_F(Settings, TheAdvertFlagIsWrittenAsABooleanAndReadAsAnInteger) {
    EXPECT_TRUE(settings::setAdAllowed(store(), true));
    EXPECT_EQ(store().getInt(keys::kAd, 0), 1);
    EXPECT_TRUE(settings::adAllowed(store()));
    EXPECT_TRUE(settings::setAdAllowed(store(), false));
    EXPECT_EQ(store().getInt(keys::kAd, 0), 0);
    EXPECT_FALSE(settings::adAllowed(store()));
    EXPECT_TRUE(store().setInt(keys::kAd, 7));  // any non-zero counts
    EXPECT_TRUE(settings::adAllowed(store()));
}

TEST_F(Settings, TurningTheAdvertFlagOffWritesOnlyWhereItDoesNotReadAsOffAlready) {
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&)> before;
        bool keyAfter;
    };
    const Case cases[] = {
        {"absent", [](KeyValueStore&) {}, false},
        {"stored off", [](KeyValueStore& s) { EXPECT_TRUE(s.setBool(keys::kAd, false)); }, true},
        {"stored on", [](KeyValueStore& s) { EXPECT_TRUE(s.setBool(keys::kAd, true)); }, true},
        {"stored 7", [](KeyValueStore& s) { EXPECT_TRUE(s.setInt(keys::kAd, 7)); }, true},
    };
    for (const Case& c : cases) {
        auto store = KeyValueStore::openInMemory();
        c.before(*store);
        EXPECT_TRUE(settings::setAdAllowed(*store, false)) << c.name;
        EXPECT_FALSE(settings::adAllowed(*store)) << c.name;
        EXPECT_EQ(store->contains(keys::kAd), c.keyAfter) << c.name;
    }
}

TEST_F(Settings, AnAbsentOrEmptyLanguageReadsAsEnglishWithoutBeingWritten) {
    EXPECT_EQ(settings::language(store()), kLanguageEnglish);
    EXPECT_FALSE(store().contains(keys::kLanguage));
    EXPECT_TRUE(settings::setLanguage(store(), ""));
    EXPECT_EQ(settings::language(store()), kLanguageEnglish);
    EXPECT_FALSE(settings::isVietnameseDateOrder(store()));
}

TEST_F(Settings, ValuesOfTheWrongKindReadAsTheDefault) {
    EXPECT_TRUE(store().setString(keys::kStartDate, "yesterday"));
    EXPECT_TRUE(store().setString(keys::kIsMonFirst, "false"));
    EXPECT_TRUE(store().setString(keys::kIsAbs, "true"));
    EXPECT_TRUE(store().setString(keys::kAd, "1"));
    EXPECT_EQ(settings::startDate(store()), 0);
    EXPECT_TRUE(settings::isMonFirst(store()));
    EXPECT_FALSE(settings::isAbs(store()));
    EXPECT_FALSE(settings::adAllowed(store()));
}

TEST_F(Settings, TheTextSizeReadsAsStoredAndAnythingElseAsNormal) {
    const std::pair<int, settings::TextSize> cases[] = {
        {0, settings::TextSize::Normal}, {1, settings::TextSize::Large},   {2, settings::TextSize::Largest},
        {3, settings::TextSize::Normal}, {-1, settings::TextSize::Normal}, {1 << 20, settings::TextSize::Normal}};
    for (const auto& [stored, size] : cases) {
        EXPECT_TRUE(store().setInt(keys::kTextSize, stored));
        EXPECT_EQ(settings::textSize(store()), size) << stored;
    }
    // A value of another kind (a text "1") is no size.
    EXPECT_TRUE(store().setString(keys::kTextSize, "1"));
    EXPECT_EQ(settings::textSize(store()), settings::TextSize::Normal);
    EXPECT_TRUE(store().remove(keys::kTextSize));
    EXPECT_EQ(settings::textSize(store()), settings::TextSize::Normal);
    // Each size draws larger than the one before it.
    EXPECT_EQ(settings::textScale(settings::TextSize::Normal), 1.f);
    EXPECT_LT(settings::textScale(settings::TextSize::Normal), settings::textScale(settings::TextSize::Large));
    EXPECT_LT(settings::textScale(settings::TextSize::Large), settings::textScale(settings::TextSize::Largest));
}

TEST_F(Settings, TheThemeReadsAsStoredAndAnythingElseAsTheSystemsChoice) {
    using settings::ThemeChoice;
    const std::pair<int, ThemeChoice> cases[] = {{0, ThemeChoice::System}, {1, ThemeChoice::Light},
                                                 {2, ThemeChoice::Dark},   {3, ThemeChoice::System},
                                                 {-1, ThemeChoice::System}};
    for (const auto& [stored, choice] : cases) {
        EXPECT_TRUE(store().setInt(keys::kTheme, stored));
        EXPECT_EQ(settings::themeChoice(store()), choice) << stored;
    }
    EXPECT_TRUE(store().setString(keys::kTheme, "2"));
    EXPECT_EQ(settings::themeChoice(store()), ThemeChoice::System);
    EXPECT_TRUE(store().remove(keys::kTheme));
    EXPECT_EQ(settings::themeChoice(store()), ThemeChoice::System);
    EXPECT_TRUE(settings::setThemeChoice(store(), ThemeChoice::Dark));
    EXPECT_EQ(settings::themeChoice(store()), ThemeChoice::Dark);
}

TEST(ThemeChoice, OnlyTheSystemChoiceFollowsWhatTheSystemPrefers) {
    using settings::ThemeChoice;
    const std::tuple<ThemeChoice, bool, bool> cases[] = {
        {ThemeChoice::System, false, false}, {ThemeChoice::System, true, true},
        {ThemeChoice::Light, false, false},  {ThemeChoice::Light, true, false},
        {ThemeChoice::Dark, false, true},    {ThemeChoice::Dark, true, true},
    };
    for (const auto& [choice, systemDark, dark] : cases)
        EXPECT_EQ(settings::drawsDark(choice, systemDark), dark) << int(choice) << " " << systemDark;
}

TEST_F(Settings, OnlyTheVietnameseFilePutsTheDayFirst) {
    const std::pair<const char*, bool> cases[] = {
        {kLanguageVietnamese, true}, {kLanguageEnglish, false}, {"Localized_VN.json", false}, {"", false}};
    for (const auto& [name, dayFirst] : cases) {
        EXPECT_TRUE(settings::setLanguage(store(), name));
        EXPECT_EQ(settings::isVietnameseDateOrder(store()), dayFirst) << name;
    }
}

TEST_F(Settings, DeletingDataRemovesTheRecordsDatesAndAccountAndKeepsThePreferences) {
    EXPECT_TRUE(settings::setStartDate(store(), 1450000000));
    EXPECT_TRUE(settings::setEndDate(store(), 1470000000));
    EXPECT_TRUE(settings::setUserName(store(), "Lan"));
    EXPECT_TRUE(settings::setMonFirst(store(), false));
    EXPECT_TRUE(settings::setAbs(store(), true));
    EXPECT_TRUE(settings::setLanguage(store(), kLanguageVietnamese));
    EXPECT_TRUE(settings::setTextSize(store(), settings::TextSize::Largest));
    EXPECT_TRUE(settings::setThemeChoice(store(), settings::ThemeChoice::Dark));
    EXPECT_TRUE(settings::setEmail(store(), "lan@example.org"));
    EXPECT_TRUE(settings::setUserId(store(), "17"));
    EXPECT_TRUE(settings::setAdAllowed(store(), true));
    EXPECT_TRUE(SetPasscode(store(), "1234"));
    EXPECT_TRUE(settings::setAppointments(store(), {{2016, 4, 2, 9, 30, "Midwife"}}));
    EXPECT_TRUE(settings::setTabletReminder(store(), {true, 8, 0}));
    DayRecord day;
    EXPECT_TRUE(writeDayChange(store(), "5-3-2016", day, DayField::Note, "private"));
    // A day that an earlier restore unlisted still holds its notes.
    EXPECT_TRUE(store().setString("1-1-2015", "|unlisted|||||||"));
    std::string passcode = store().getString(keys::kAppPass);

    EXPECT_TRUE(settings::deleteAllData(store()));

    EXPECT_EQ(settings::startDate(store()), 0);
    EXPECT_FALSE(store().contains(keys::kStartDate));
    EXPECT_FALSE(store().contains(keys::kEndDate));
    EXPECT_FALSE(store().contains(keys::kListNote));
    EXPECT_FALSE(store().contains(keys::kUserName));
    EXPECT_FALSE(store().contains(keys::kAppointments));
    EXPECT_FALSE(store().contains(keys::kTabletReminder));
    EXPECT_TRUE(loadDay(store(), "5-3-2016").isEmpty());
    EXPECT_FALSE(store().contains("5-3-2016"));
    EXPECT_FALSE(store().contains("1-1-2015"));
    EXPECT_FALSE(store().contains(keys::kEmail));
    EXPECT_FALSE(store().contains(keys::kUId));

    EXPECT_FALSE(settings::isMonFirst(store()));
    EXPECT_TRUE(settings::isAbs(store()));
    EXPECT_EQ(settings::language(store()), kLanguageVietnamese);
    EXPECT_EQ(settings::textSize(store()), settings::TextSize::Largest);
    EXPECT_EQ(settings::themeChoice(store()), settings::ThemeChoice::Dark);
    EXPECT_TRUE(settings::adAllowed(store()));
    EXPECT_EQ(store().getString(keys::kAppPass), passcode);
}

TEST_F(Settings, DeletingDataNeverRemovesAKeyThatAJunkIndexNames) {
    EXPECT_TRUE(SetPasscode(store(), "1234"));
    EXPECT_TRUE(settings::setLanguage(store(), kLanguageVietnamese));
    EXPECT_TRUE(settings::setListNote(store(), "appPass,language,isMonFirst,05-03-2016,,5-3-2016,"));
    EXPECT_TRUE(store().setString("05-03-2016", "x|"));
    EXPECT_TRUE(settings::deleteAllData(store()));
    EXPECT_TRUE(settings::hasPasscode(store()));
    EXPECT_EQ(settings::language(store()), kLanguageVietnamese);
    EXPECT_TRUE(store().contains("05-03-2016"));
}

// The notes must not stay readable anywhere in the data folder: not in the
// file, not in its write-ahead log (which SQLite keeps until a checkpoint),
// not in free pages, and whether or not the index listed the day.
TEST(SettingsFile, AfterDeletingAllDataNoNoteTextIsInAnyFileOfTheDataFolder) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "nm-delete-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    auto opened = KeyValueStore::open((dir / "ninemoons.db").string());
    ASSERT_TRUE(opened) << opened.error();
    KeyValueStore& store = **opened;
    for (int day = 1; day <= 28; ++day) {
        DayRecord record;
        std::string key = dayKeyOf(day, 2, 2024);
        ASSERT_TRUE(writeDayChange(store, key, record, DayField::Note, "bí-mật-" + std::to_string(day) + "-chảy máu"));
        ASSERT_TRUE(writeDayChange(store, key, record, DayField::Weight, "58.25"));
    }
    ASSERT_TRUE(store.setString("3-3-2023", "|unlisted-bí-mật|||||||"));  // unlisted by an old restore
    ASSERT_TRUE(settings::setUserId(store, "account-id-xyz"));
    ASSERT_TRUE(settings::setEmail(store, "lan-secret@example.com"));

    ASSERT_TRUE(settings::deleteAllData(store));

    // Read while the store is still open, as the app leaves it.
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (const char* secret : {"bí-mật", "chảy máu", "58.25", "account-id-xyz", "lan-secret"})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret << " in " << entry.path().filename();
    }
    opened = Failure{"closed"};
    fs::remove_all(dir);
}

}  // namespace
}  // namespace nm
