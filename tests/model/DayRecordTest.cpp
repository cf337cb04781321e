#include "model/DayRecord.h"
#include "model/DayIndex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "model/DayKey.h"
#include "model/Pieces.h"
#include "model/Settings.h"
#include "InMemoryStore.h"
#include "model/TextRules.h"
#include "support/FaultVfs.h"

namespace nm {
namespace {

using Pieces = std::vector<std::string>;

struct SplitCase {
    const char* text;
    char separator;
    Pieces pieces;
};

TEST(SplittingRule, EachSeparatorEndsOnePieceAndATrailingOneAddsNone) {
    const SplitCase cases[] = {
        {"a,b,", ',', {"a", "b"}},
        {"", ',', {}},
        {"|||", '|', {"", "", ""}},
        {"true|||||||1|", '|', {"true", "", "", "", "", "", "", "1"}},
        {"a,,b", ',', {"a", "", "b"}},
        {"a", ',', {"a"}},
        {",", ',', {""}},
        {"a|b,c|", '|', {"a", "b,c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitPieces(c.text, c.separator), c.pieces) << '"' << c.text << '"';
    }
}

TEST(DayKey, IsDayMonthAndFullYearWithoutLeadingZeros) {
    EXPECT_EQ(dayKeyOf(5, 3, 2016), "5-3-2016");
    std::tm date{};
    date.tm_mday = 31;
    date.tm_mon = 11;
    date.tm_year = 116;
    EXPECT_EQ(dayKeyOf(date), "31-12-2016");
}

TEST(DayKey, ReadsEachPieceAsALeadingIntegerTheWayReadersDo) {
    struct Case {
        const char* key;
        int day, month, year, pieces;
    };
    const Case cases[] = {
        {"5-3-2016", 5, 3, 2016, 3},
        {"05-03-2016", 5, 3, 2016, 3},
        {" 7x-12y-2015", 7, 12, 2015, 3},
        {"junk", 0, 0, 0, 1},
        {"", 0, 0, 0, 0},
        {"5-3", 5, 3, 0, 2},
        {"1-2-3-4", 1, 2, 3, 4},
        {"99999999999-1-1", 2147483647, 1, 1, 3},
    };
    for (const auto& c : cases) {
        DayKeyReading reading = readDayKey(c.key);
        EXPECT_EQ(reading.numbers.day, c.day) << c.key;
        EXPECT_EQ(reading.numbers.month, c.month) << c.key;
        EXPECT_EQ(reading.numbers.year, c.year) << c.key;
        EXPECT_EQ(reading.pieces, c.pieces) << c.key;
    }
}

TEST(DayKey, OnlyKeysAsTheyAreWrittenCountAsDayKeys) {
    const std::pair<const char*, bool> cases[] = {
        {"5-3-2016", true},      {"29-2-2016", true},   {"31-12-1999", true},
        {"05-03-2016", false},   {"29-2-2015", false},  {"31-4-2016", false},
        {"5-13-2016", false},    {"0-3-2016", false},   {"5-3-2016-1", false},
        {"5-3", false},          {"", false},           {"+5-3-2016", false},
        {"appPass", false},      {"5-3-20160", false},  {"5- 3-2016", false},
    };
    for (const auto& [key, expected] : cases) EXPECT_EQ(isDayKey(key), expected) << key;
}

class DayRecordStore : public InMemoryStoreTest {
protected:
    const std::string m_key = dayKeyOf(5, 3, 2016);
};

TEST_F(DayRecordStore, AnEmptyStoreHasNoRecordForAnyDay) {
    EXPECT_TRUE(loadDay(store(), m_key).isEmpty());
    EXPECT_EQ(loadDay(store(), m_key).field(DayField::Symptoms), "");
    EXPECT_FALSE(loadDay(store(), m_key).hadIntercourse());
}

TEST_F(DayRecordStore, LoadingFollowsTheIndexAndCompletesShortValues) {
    struct Case {
        const char* index;
        const char* value;  // stored under 5-3-2016
        Pieces expected;    // empty: no record
    };
    const Case cases[] = {
        // A repeat in the index is harmless.
        {"1-1-2016,5-3-2016,5-3-2016,", "true|a||36.60|||n|2|", {"true", "a", "", "36.60", "", "", "n", "2"}},
        // Two fields: completed with six empty ones.
        {"5-3-2016,", "true|a|", {"true", "a", "", "", "", "", "", ""}},
        // Pieces beyond the eighth are dropped.
        {"5-3-2016,", "1|2|3|4|5|6|7|8|9|10|", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"5-3-2016,", "||||||||", {"", "", "", "", "", "", "", ""}},
        // Listed, but nothing stored: no record.
        {"5-3-2016,", "", {}},
        // Stored, but not listed: the value is ignored.
        {"", "true|||||||", {}},
        {"1-1-2016,", "true|||||||", {}},
        // Keys match as text only.
        {"05-03-2016,", "true|||||||", {}},
        {"15-3-2016,", "true|||||||", {}},
        {"5-3-20161,", "true|||||||", {}},
        // The last entry may lack its ','.
        {"5-3-2016", "x|", {"x", "", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(settings::setListNote(store(), c.index));
        EXPECT_TRUE(store().setString(m_key, c.value));
        EXPECT_EQ(loadDay(store(), m_key).fields(), c.expected) << c.index << " / " << c.value;
    }
}

TEST_F(DayRecordStore, FirstChangeAppendsTheKeyThenStoresAllEightFields) {
    DayRecord working = loadDay(store(), m_key);
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Symptoms, "cramps"));
    EXPECT_EQ(settings::listNote(store()), "5-3-2016,");
    EXPECT_EQ(store().getString(m_key), "|cramps|||||||");
    EXPECT_EQ(working.field(DayField::Symptoms), "cramps");
    EXPECT_EQ(loadDay(store(), m_key), working);
}

TEST_F(DayRecordStore, ASecondChangeOnTheSameScreenLeavesTheIndexAlone) {
    DayRecord working;
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Intercourse, kIntercourseYes));
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Temperature, getValidCharNumber("")));
    EXPECT_EQ(settings::listNote(store()), "5-3-2016,");
    EXPECT_EQ(store().getString(m_key), "true|||0.00|||||");
}

TEST_F(DayRecordStore, TheIndexIsReadAgainBeforeItIsAppendedTo) {
    DayRecord working = loadDay(store(), m_key);
    // Another day gets its first record after this one was loaded.
    DayRecord other;
    EXPECT_TRUE(writeDayChange(store(), "6-3-2016", other, DayField::Note, "x"));
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Note, "y"));
    EXPECT_EQ(settings::listNote(store()), "6-3-2016,5-3-2016,");
    EXPECT_EQ(DayIndex::load(store()).keys(), (Pieces{"6-3-2016", "5-3-2016"}));
}

TEST_F(DayRecordStore, AnIndexWithoutItsLastCommaKeepsBothDaysWhenANewDayIsAdded) {
    // A restored backup may end its index without the ',' we always write.
    EXPECT_TRUE(settings::setListNote(store(), "4-3-2016"));
    EXPECT_TRUE(store().setString("4-3-2016", "|kept|||||||"));
    DayRecord working = loadDay(store(), m_key);
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Note, "new"));
    EXPECT_EQ(settings::listNote(store()), "4-3-2016,5-3-2016,");
    EXPECT_EQ(loadDay(store(), "4-3-2016").field(DayField::Symptoms), "kept");
    EXPECT_EQ(loadDay(store(), m_key).field(DayField::Note), "new");
}

TEST_F(DayRecordStore, AListedDayWithoutAValueGetsASecondIndexEntryOnItsNextChange) {
    EXPECT_TRUE(settings::setListNote(store(), "5-3-2016,"));
    DayRecord working = loadDay(store(), m_key);
    ASSERT_TRUE(working.isEmpty());
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Moods, "calm"));
    EXPECT_EQ(settings::listNote(store()), "5-3-2016,5-3-2016,");
    EXPECT_EQ(DayIndex::load(store()).keys(), (Pieces{"5-3-2016", "5-3-2016"}));
}

TEST_F(DayRecordStore, AChangeReplacesOnlyItsFieldAndCarriesTheFlowLevel) {
    EXPECT_TRUE(settings::setListNote(store(), "5-3-2016,"));
    EXPECT_TRUE(store().setString(m_key, "true|a|b|36.60|55.00|m|n|3|"));
    DayRecord working = loadDay(store(), m_key);
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Intercourse, kIntercourseNo));
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Note, ""));
    EXPECT_EQ(store().getString(m_key), "false|a|b|36.60|55.00|m||3|");
}

TEST_F(DayRecordStore, ASeparatorInATextNeverShiftsTheOtherFields) {
    DayRecord working;
    EXPECT_TRUE(writeDayChange(store(), m_key, working, DayField::Note, "a|b||c"));
    EXPECT_EQ(store().getString(m_key), "||||||abc||");
    EXPECT_EQ(loadDay(store(), m_key).field(DayField::Note), "abc");
}

TEST_F(DayRecordStore, FreeTextIsStoredWithVietnameseKeptAndOnlyBarsAndBrokenBytesLost) {
    const std::pair<const char*, const char*> cases[] = {
        {"mệt mỏi", "mệt mỏi"},
        {"đau|bụng, \xFF" "buồn nôn", "đaubụng, buồn nôn"},
        {"|||", ""},
    };
    for (const auto& [typed, stored] : cases) {
        DayRecord working = loadDay(store(), "5-3-2016");
        ASSERT_TRUE(writeDayChange(store(), "5-3-2016", working, DayField::Symptoms, cleanFreeText(typed)));
        EXPECT_EQ(loadDay(store(), "5-3-2016").field(DayField::Symptoms), stored) << typed;
    }
}

TEST(DayRecordIndex, FindsAKeyExactlyWhenOneEntryEqualsIt) {
    std::mt19937 random(11);
    const char alphabet[] = "15-,,";
    auto junk = [&](std::size_t maxLength) {
        std::string text(random() % maxLength, ' ');
        for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
        return text;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string index = junk(24);
        std::string key = junk(6);
        Pieces entries = splitPieces(index, ',');
        bool listed = std::find(entries.begin(), entries.end(), key) != entries.end();
        ASSERT_EQ(DayIndex(index).contains(key), listed) << '"' << index << "\" \"" << key << '"';
    }
}

TEST_F(DayRecordStore, JunkIndexesAndValuesLoadWithoutHarm) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string junk(random() % 300, '\0');
        for (char& c : junk) c = static_cast<char>("05-,|a\xC3\xFF"[random() % 8]);
        EXPECT_TRUE(settings::setListNote(store(), junk));
        EXPECT_TRUE(store().setString(m_key, junk));
        DayRecord record = loadDay(store(), m_key);
        EXPECT_TRUE(record.isEmpty() || record.fields().size() == kDayFieldCount);
        DayIndex::load(store()).keys();
    }
}

// The index entry and the value of a day's first save are one commit: a
// process killed at any write of that save (each write, truncation and sync
// of the store's files in turn) leaves both or neither, and the days saved
// before it as they were.
TEST(DayRecordKilled, AFirstSaveKilledAtAnyWriteLeavesItsIndexEntryAndValueBothOrNeither) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "nm-first-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string file = (dir / "ninemoons.db").string();
    const std::string earlier = "4-3-2016", key = "5-3-2016";
    const std::string earlierValue = "true||||||||", value = "|cramps|||||||";

    int killed = 0, both = 0;
    for (long point = 1; point < 100; ++point) {
        SCOPED_TRACE("killed before change " + std::to_string(point));
        fs::remove_all(dir);
        fs::create_directory(dir);
        {
            auto opened = KeyValueStore::open(file);
            ASSERT_TRUE(opened) << opened.error();
            DayRecord record;
            ASSERT_TRUE(writeDayChange(**opened, earlier, record, DayField::Intercourse, kIntercourseYes));
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            nmtest::FaultVfs& vfs = nmtest::FaultVfs::install();
            auto opened = KeyValueStore::open(file);
            if (!opened) _exit(3);
            DayRecord record = loadDay(**opened, key);
            vfs.killAt(point);
            _exit(writeDayChange(**opened, key, record, DayField::Symptoms, "cramps") ? 0 : 5);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            break;  // past the save's last write
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ++killed;

        auto opened = KeyValueStore::open(file);
        ASSERT_TRUE(opened) << opened.error();
        KeyValueStore& store = **opened;
        bool listed = DayIndex::load(store).contains(key);
        EXPECT_EQ(listed, store.contains(key)) << "index " << settings::listNote(store);
        if (listed) {
            ++both;
            EXPECT_EQ(settings::listNote(store), earlier + "," + key + ",");
            EXPECT_EQ(store.getString(key), value);
        } else {
            EXPECT_EQ(settings::listNote(store), earlier + ",");
        }
        EXPECT_EQ(loadDay(store, earlier).storedValue(), earlierValue);
    }
    fs::remove_all(dir);
    EXPECT_GE(killed, 3);  // the save's writes were each reached
    EXPECT_GE(both, 1);    // and a kill after its commit kept it
}

// A read that fails (a bad sector, a file another program holds) is no
// empty index: the day does not load as "no notes", and a first save made
// then does not write a one-day index over the stored one.
TEST(DayRecordReadFails, AFailedReadIsAnErrorAndNeverLeadsToAShortIndex) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "nm-read-fails-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const std::string file = (dir / "ninemoons.db").string();
    {
        auto opened = KeyValueStore::open(file);
        ASSERT_TRUE(opened) << opened.error();
        for (const char* key : {"4-3-2016", "5-3-2016"}) {
            DayRecord record;
            ASSERT_TRUE(writeDayChange(**opened, key, record, DayField::Note, "kept"));
        }
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        nmtest::FaultVfs& vfs = nmtest::FaultVfs::install();
        auto opened = KeyValueStore::open(file);
        if (!opened) _exit(3);
        KeyValueStore& store = **opened;
        {
            // Another program's write, so that the next read must go to the disk.
            sqlite3* raw = nullptr;
            if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK ||
                sqlite3_exec(raw, "INSERT INTO kv VALUES('isAbs', 0, 0)", nullptr, nullptr, nullptr) != SQLITE_OK)
                _exit(4);
            sqlite3_close(raw);
        }
        vfs.failReads(true);
        if (tryLoadDay(store, "5-3-2016")) _exit(5);        // no "no notes"
        DayRecord none;
        if (writeDayChange(store, "6-3-2016", none, DayField::Note, "new")) _exit(6);
        if (backupDayKeys(store)) _exit(7);                 // no empty backup either
        vfs.failReads(false);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto opened = KeyValueStore::open(file);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(settings::listNote(**opened), "4-3-2016,5-3-2016,");
    EXPECT_FALSE((*opened)->contains("6-3-2016"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace nm
