// Backups carry exactly what was sent, and a backup cut off halfway never
// hides the last complete one.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

using net::Endpoint;
using Days = std::vector<std::pair<std::string, std::string>>;

class BackupRestore : public ServiceTest {
protected:
    // Backs up `days` in order and returns the data id.
    std::string backUp(const std::string& userId, const Days& days) {
        std::string index;
        for (const auto& [key, value] : days) index += key + ",";
        std::string dataId = startBackup(userId, index);
        for (const auto& [key, value] : days) {
            Reply reply = call(Endpoint::DayBackup, net::dayBackupBody(dataId, value, key));
            EXPECT_EQ(reply.status, 200) << key;
        }
        return dataId;
    }
};

TEST_P(BackupRestore, RestoreGivesBackExactlyTheDayValuesThatWereSent) {
    std::string userId = signUpAndIn();
    const Days days = {
        {"5-3-2016", "true|cramps|happy|36.60|52.40|iron|first scan|1|"},
        {"6-3-2016", "||||||||"},
        {"31-12-2016", "false|Bu\xE1\xBB\x93n n\xC3\xB4n||0.00|0.00|||4|"},  // Vietnamese text
        {"29-2-2016", "|a, b, c|||||note with , and ;||"},
    };
    backUp(userId, days);
    EXPECT_EQ(restore(userId), days);
}

TEST_P(BackupRestore, ARepeatedIndexEntryIsOneDayThatTakesTheLastValueSent) {
    std::string userId = signUpAndIn();
    std::string dataId = startBackup(userId, "1-1-2016,5-3-2016,5-3-2016,");
    call(Endpoint::DayBackup, net::dayBackupBody(dataId, "true||||||||", "1-1-2016"));
    call(Endpoint::DayBackup, net::dayBackupBody(dataId, "|a|||||||", "5-3-2016"));
    call(Endpoint::DayBackup, net::dayBackupBody(dataId, "|b|||||||", "5-3-2016"));
    Reply header = call(Endpoint::RestoreHeader, userId);
    EXPECT_NE(header.body.find("|1-1-2016,5-3-2016,5-3-2016,|"), std::string::npos) << header.body;
    EXPECT_EQ(restore(userId), (Days{{"1-1-2016", "true||||||||"}, {"5-3-2016", "|b|||||||"}}));
}

TEST_P(BackupRestore, ShortOrEmptyStoredValuesAreCompletedWithEmptyFields) {
    std::string userId = signUpAndIn();
    std::string dataId = startBackup(userId, "5-3-2016,6-3-2016,");
    call(Endpoint::DayBackup, net::dayBackupBody(dataId, "true|a|", "5-3-2016"));
    call(Endpoint::DayBackup, net::dayBackupBody(dataId, "", "6-3-2016"));
    EXPECT_EQ(restore(userId),
              (Days{{"5-3-2016", "true|a|||||||"}, {"6-3-2016", "||||||||"}}));
}

TEST_P(BackupRestore, AnInterruptedBackupLeavesThePreviousCompleteOneRestorable) {
    std::string userId = signUpAndIn();
    const Days first = {{"5-3-2016", "true||||||||"}, {"6-3-2016", "|tired|||||||"}};
    backUp(userId, first);

    // The next backup lists three days but only one arrives.
    std::string dataId = startBackup(userId, "5-3-2016,6-3-2016,7-3-2016,");
    call(Endpoint::DayBackup, net::dayBackupBody(dataId, "false||||||||", "5-3-2016"));
    EXPECT_EQ(restore(userId), first);

    // Once its session has expired the broken backup is swept away for good.
    clock.advance(limits.sessionSeconds + 1);
    service->sweep();
    std::string again = signUpAndIn();
    EXPECT_EQ(restore(again), first);
}

TEST_P(BackupRestore, ACompletedBackupReplacesTheOlderOne) {
    std::string userId = signUpAndIn();
    backUp(userId, {{"5-3-2016", "true||||||||"}});
    const Days second = {{"7-3-2016", "|||36.70|||||"}};
    backUp(userId, second);
    EXPECT_EQ(restore(userId), second);
}

TEST_P(BackupRestore, EachAccountRestoresOnlyItsOwnBackup) {
    std::string lan = signUpAndIn("lan@example.org", "Lan", "one");
    std::string mai = signUpAndIn("mai@example.org", "Mai", "two");
    backUp(lan, {{"5-3-2016", "|lan's note|||||||"}});
    EXPECT_EQ(call(Endpoint::RestoreHeader, mai).body, "NoData");
}

TEST_P(BackupRestore, BadDaysAreRefusedAndDoNotCountTowardsCompletion) {
    std::string userId = signUpAndIn();
    const Days first = {{"1-1-2016", "true||||||||"}};
    backUp(userId, first);
    std::string dataId = startBackup(userId, "5-3-2016,");
    const char* refused[] = {
        "|||||||||6-3-2016",             // not in the index
        "|||||||||05-03-2016",           // not a key the app writes
        "maybe||||||||5-3-2016",          // intercourse is true, false or empty
        "|||36.6x|||||5-3-2016",          // temperature is a number
        "|||||||7|5-3-2016",              // flow level 0 to 4
        "||||||||||5-3-2016",             // nine fields
    };
    for (const char* day : refused) {
        Reply reply = call(Endpoint::DayBackup, dataId + "|" + day);
        EXPECT_EQ(reply.status, 400) << day;
        EXPECT_EQ(reply.body, "False") << day;  // not "Done": the app counts the day as not stored
    }
    std::string huge(limits.maxFieldBytes + 1, 'x');
    EXPECT_EQ(call(Endpoint::DayBackup, net::dayBackupBody(dataId, "|" + huge + "|||||||", "5-3-2016")).status,
              400);
    EXPECT_EQ(restore(userId), first);
}

TEST_P(BackupRestore, AnIndexWithSomethingOtherThanDayKeysIsRefused) {
    std::string userId = signUpAndIn();
    for (const char* index : {"5-3-2016", "5-3-2016,junk,", "32-1-2016,", "5-3-2016,,"}) {
        Reply reply = call(Endpoint::BackupHeader, net::backupHeaderBody(userId, index));
        EXPECT_EQ(reply.body, "false") << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, BackupRestore, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, BackupRestore, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
