#include "model/RestoredBackup.h"

#include <gtest/gtest.h>

#include "InMemoryStore.h"
#include "model/DayRecord.h"
#include "model/Settings.h"

namespace nm {
namespace {

class RestoredBackupTest : public InMemoryStoreTest {};

TEST_F(RestoredBackupTest, ReplacesTheIndexAndWritesEveryDay) {
    ASSERT_TRUE(settings::setListNote(store(), "1-1-2016,5-3-2016,"));
    ASSERT_TRUE(store().setString("1-1-2016", "true||||||||"));
    ASSERT_TRUE(store().setString("5-3-2016", "|old|||||||"));

    ASSERT_TRUE(writeRestoredBackup(store(), "5-3-2016,6-3-2016,",
                                    {{"5-3-2016", "|new|||||||"}, {"6-3-2016", "false|||36.60||||2|"}}));
    EXPECT_EQ(settings::listNote(store()), "5-3-2016,6-3-2016,");
    EXPECT_EQ(loadDay(store(), "5-3-2016").field(DayField::Symptoms), "new");
    EXPECT_EQ(loadDay(store(), "6-3-2016").field(DayField::Flow), "2");
    // The old day is no longer listed, so it has no record.
    EXPECT_TRUE(loadDay(store(), "1-1-2016").isEmpty());
}

TEST_F(RestoredBackupTest, KeysThatAreNoDayKeysAreNeverWritten) {
    ASSERT_TRUE(store().setString("appPass", "digest"));
    ASSERT_TRUE(settings::setLanguage(store(), kLanguageVietnamese));
    ASSERT_TRUE(writeRestoredBackup(store(), "5-3-2016,appPass,",
                                    {{"appPass", "||||||||"},
                                     {"language", "||||||||"},
                                     {"05-03-2016", "||||||||"},
                                     {"5-3-2016", "true||||||||"}}));
    EXPECT_EQ(store().getString("appPass"), "digest");
    EXPECT_EQ(settings::language(store()), kLanguageVietnamese);
    EXPECT_FALSE(store().contains("05-03-2016"));
    EXPECT_EQ(store().getString("5-3-2016"), "true||||||||");
}

}  // namespace
}  // namespace nm
