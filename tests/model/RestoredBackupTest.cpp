#include "model/RestoredBackup.h"

#include <gtest/gtest.h>

#include "InMemoryStore.h"
#include "model/DayRecord.h"
#include "model/Pregnancy.h"
#include "model/Settings.h"

namespace nm {
namespace {

class RestoredBackupTest : public InMemoryStoreTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings::setListNote(store(), "1-1-2016,5-3-2016,"));
        ASSERT_TRUE(store().setString("1-1-2016", "true||||||||"));
        ASSERT_TRUE(store().setString("5-3-2016", "|old|||||||"));
        ASSERT_TRUE(store().setString("2-2-2015", "|unlisted long ago|||||||"));
        ASSERT_TRUE(store().setString("appPass", "digest"));
        ASSERT_TRUE(settings::setPregnancyDates(store(), 1450000000, 1470000000));
    }
};

TEST_F(RestoredBackupTest, ReplacesTheIndexTheDaysAndTheDatesAndRemovesEveryUnlistedDay) {
    auto checked = checkRestoredBackup("5-3-2016,6-3-2016,", {"1-2-2016", "7-11-2016"},
                                       {{"5-3-2016", "|new|||||||"}, {"6-3-2016", "false|||36.60||||2|"}});
    ASSERT_TRUE(checked) << checked.error();
    ASSERT_TRUE(writeRestoredBackup(store(), *checked));
    EXPECT_EQ(settings::listNote(store()), "5-3-2016,6-3-2016,");
    EXPECT_EQ(loadDay(store(), "5-3-2016").field(DayField::Symptoms), "new");
    EXPECT_EQ(loadDay(store(), "6-3-2016").field(DayField::Flow), "2");
    EXPECT_FALSE(store().contains("1-1-2016"));
    EXPECT_FALSE(store().contains("2-2-2015"));
    EXPECT_EQ(store().getString("appPass"), "digest");
    EXPECT_EQ(settings::startDate(store()), localMidnight(1, 2, 2016));
    EXPECT_EQ(settings::endDate(store()), localMidnight(7, 11, 2016));
}

TEST_F(RestoredBackupTest, DatesThatAreNotAStartBeforeADueDayKeepTheDevicesOwn) {
    const BackedUpDates cases[] = {{"", ""}, {"1457136000", "2"}, {"7-11-2016", "1-2-2016"}, {"1-2-2016", ""}};
    for (const BackedUpDates& dates : cases) {
        SCOPED_TRACE(dates.start + " " + dates.due);
        auto checked = checkRestoredBackup("5-3-2016,", dates, {{"5-3-2016", "||||||||"}});
        ASSERT_TRUE(checked);
        EXPECT_FALSE(checked->dates);
        ASSERT_TRUE(writeRestoredBackup(store(), *checked));
        EXPECT_EQ(settings::startDate(store()), 1450000000);
        EXPECT_EQ(settings::endDate(store()), 1470000000);
    }
}

TEST_F(RestoredBackupTest, APartialMalformedOrHostileBackupIsRefusedWhole) {
    const std::string whole = "||||||||";
    struct Case {
        const char* why;
        std::string index;
        std::vector<RestoredDayValue> days;
    };
    const Case cases[] = {
        {"a listed day did not come", "5-3-2016,6-3-2016,", {{"5-3-2016", whole}}},
        {"a day that is not listed", "5-3-2016,", {{"5-3-2016", whole}, {"6-3-2016", whole}}},
        {"a day twice", "5-3-2016,6-3-2016,", {{"5-3-2016", whole}, {"5-3-2016", whole}}},
        {"the index lists the passcode", "5-3-2016,appPass,", {{"5-3-2016", whole}, {"appPass", whole}}},
        {"a key with leading zeros", "05-03-2016,", {{"05-03-2016", whole}}},
        {"a day out of range", "31-2-2016,", {{"31-2-2016", whole}}},
        {"a month out of range", "1-13-2016,", {{"1-13-2016", whole}}},
        {"a cut index", "5-3-2016,6-3-20", {{"5-3-2016", whole}}},
        {"seven fields", "5-3-2016,", {{"5-3-2016", "|||||||"}}},
        {"nine fields", "5-3-2016,", {{"5-3-2016", "|||||||||"}}},
        {"a value cut short", "5-3-2016,", {{"5-3-2016", "true|a|b"}}},
        {"intercourse neither true nor false", "5-3-2016,", {{"5-3-2016", "yes|||||||"}}},
        {"a temperature that is no number", "5-3-2016,", {{"5-3-2016", "|||abc|||||"}}},
        {"a flow level beyond 4", "5-3-2016,", {{"5-3-2016", "|||||||9|"}}},
        {"a note that is not UTF-8", "5-3-2016,", {{"5-3-2016", "|\xff\xfe||||||"}}},
        {"an oversized note", "5-3-2016,", {{"5-3-2016", "|" + std::string(8001, 'a') + "|||||||"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(checkRestoredBackup(c.index, {}, c.days));
    }
}

TEST_F(RestoredBackupTest, AnEmptyBackupUnlistsAndRemovesEveryDay) {
    auto checked = checkRestoredBackup("", {}, {});
    ASSERT_TRUE(checked);
    ASSERT_TRUE(writeRestoredBackup(store(), *checked));
    EXPECT_EQ(settings::listNote(store()), "");
    EXPECT_FALSE(store().contains("5-3-2016"));
    EXPECT_FALSE(store().contains("2-2-2015"));
    EXPECT_EQ(store().getString("appPass"), "digest");
}

}  // namespace
}  // namespace nm
