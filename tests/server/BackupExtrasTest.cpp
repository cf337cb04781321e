// The tools' records a backup carries beside its days (kick and contraction
// sessions, reminders): stored only for the backup being sent by its own
// session, given back whole with the backup being restored, and gone with
// their backup.
#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

using net::Endpoint;
using Extras = std::vector<RestoredExtraValue>;

class BackupExtras : public ServiceTest {
protected:
    Reply sendExtra(const std::string& dataId, const std::string& key, const std::string& value,
                    const std::string& address = kHome) {
        return call(Endpoint::ExtraBackup, net::extraBackupBody(dataId, key, value), address);
    }
    // A restore's data id for the newest complete backup ("" when none).
    std::string restoreDataId(const std::string& userId) {
        auto header = net::parseRestoreHeaderReply(call(Endpoint::RestoreHeader, userId).body);
        return header.kind == net::RestoreHeaderReply::Kind::Accepted ? header.dataId : "";
    }
    Reply restoreExtrasReply(const std::string& userId) {
        return call(Endpoint::RestoreExtras, net::restoreExtrasBody(restoreDataId(userId)));
    }
    Extras restoredExtras(const std::string& userId) {
        Reply reply = restoreExtrasReply(userId);
        EXPECT_EQ(reply.status, 200);
        auto parsed = net::tryParseRestoredExtras(reply.body);
        EXPECT_TRUE(parsed) << reply.body;
        return parsed ? *parsed : Extras{};
    }
    static Extras sorted(Extras extras) {
        std::sort(extras.begin(), extras.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        return extras;
    }
};

TEST_P(BackupExtras, EveryRecordComesBackExactlyAsSentWithItsBackup) {
    std::string userId = signUpAndIn();
    std::string dataId = startBackup(userId, "5-3-2016,");
    const Extras sent = {
        {"kickSessions", "5-3-2016,1457168400,754,10,0;5-3-2016,1457190000,1800,4,1;"},
        {"contractionSessions", "1457168400/55,1457168700/62;1457254800/48,1457255100/;"},
        // A title may hold the separators of the protocol and Vietnamese.
        {"appointments", "2027-01-12 09:30 Kh\xC3\xA1m thai | l\xE1\xBA\xA7n 2\n2027-02-01 14:00 a|b||\n"},
        {"tabletReminder", ""},
    };
    for (const RestoredExtraValue& extra : sent) {
        Reply reply = sendExtra(dataId, extra.key, extra.value);
        EXPECT_EQ(reply.status, 200) << extra.key;
        EXPECT_EQ(reply.body, "Done") << extra.key;
    }
    // Sent again, a record replaces the one before.
    EXPECT_EQ(sendExtra(dataId, "tabletReminder", "on 08:30").body, "Done");
    EXPECT_EQ(call(Endpoint::DayBackup, net::dayBackupBody(dataId, "||||||||", "5-3-2016")).body, "Done");

    Extras expected = sent;
    expected[3].value = "on 08:30";
    EXPECT_EQ(sorted(restoredExtras(userId)), sorted(expected));
    EXPECT_EQ(restore(userId).size(), 1u);  // the days are there as before
}

TEST_P(BackupExtras, ABackupMadeWithoutRecordsGivesBackAnEmptyReply) {
    std::string userId = signUpAndIn();
    std::string dataId = startBackup(userId, "5-3-2016,");
    call(Endpoint::DayBackup, net::dayBackupBody(dataId, "||||||||", "5-3-2016"));
    Reply reply = restoreExtrasReply(userId);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "");
}

TEST_P(BackupExtras, ARecordIsStoredOnlyForTheBackupBeingSentByTheSessionThatSendsIt) {
    std::string userId = signUpAndIn();
    std::string upload = startBackup(userId, "");  // no days: complete at once
    std::string download = restoreDataId(userId);
    ASSERT_FALSE(download.empty());
    const std::string limit(net::kMaxExtraValueBytes, 'x');
    struct Case {
        const char* why;
        std::string body;
        std::string address;
        int status;
    };
    const Case cases[] = {
        {"a restore's data id", net::extraBackupBody(download, "kickSessions", "a"), kHome, 403},
        {"an unknown data id", net::extraBackupBody("nosuchdataid00", "kickSessions", "a"), kHome, 403},
        {"from another address", net::extraBackupBody(upload, "kickSessions", "a"), kElsewhere, 403},
        {"a key of the app's settings", net::extraBackupBody(upload, "appPass", "a"), kHome, 400},
        {"a day key", net::extraBackupBody(upload, "5-3-2016", "||||||||"), kHome, 400},
        {"no key", upload + "|kickSessions", kHome, 400},
        {"no data id", "|kickSessions|a", kHome, 400},
        {"over the size bound", net::extraBackupBody(upload, "appointments", limit + "x"), kHome, 400},
        {"not UTF-8", net::extraBackupBody(upload, "appointments", "2027-01-12 09:30 \xFF\n"), kHome, 400},
        {"a NUL byte", net::extraBackupBody(upload, "appointments", std::string("a\0b", 3)), kHome, 400},
        {"at the size bound", net::extraBackupBody(upload, "contractionSessions", limit), kHome, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Reply reply = call(Endpoint::ExtraBackup, c.body, c.address);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.status == 200 ? "Done" : "False");  // the app counts it as not stored
    }
    EXPECT_EQ(restoredExtras(userId), (Extras{{"contractionSessions", limit}}));
}

TEST_P(BackupExtras, TheRecordsAreGivenOnlyForTheBackupBeingRestored) {
    std::string userId = signUpAndIn();
    std::string upload = startBackup(userId, "");
    sendExtra(upload, "kickSessions", "5-3-2016,1457168400,754,10,0;");
    std::string download = restoreDataId(userId);
    for (const std::string& dataId : {upload, std::string("nosuchdataid00")}) {
        Reply reply = call(Endpoint::RestoreExtras, net::restoreExtrasBody(dataId));
        EXPECT_EQ(reply.status, 403) << dataId;
        EXPECT_EQ(reply.body, "") << dataId;
    }
    EXPECT_EQ(call(Endpoint::RestoreExtras, net::restoreExtrasBody(download), kElsewhere).status, 403);
    EXPECT_EQ(call(Endpoint::RestoreExtras, "").status, 400);
    EXPECT_EQ(call(Endpoint::RestoreExtras, net::restoreExtrasBody(download)).status, 200);
}

TEST_P(BackupExtras, ANewerBackupTakesTheOlderOnesRecordsWithIt) {
    std::string userId = signUpAndIn();
    std::string first = startBackup(userId, "");
    EXPECT_EQ(sendExtra(first, "kickSessions", "5-3-2016,1457168400,754,10,0;").body, "Done");
    ASSERT_EQ(restoredExtras(userId).size(), 1u);
    std::int64_t firstId = store->findHandle(first, clock.now())->backupId;

    std::string second = startBackup(userId, "");  // complete at once: the first one goes
    EXPECT_TRUE(store->extrasOf(firstId).empty());
    EXPECT_EQ(restoreExtrasReply(userId).body, "");
    // A record arriving late for the replaced backup finds nothing to join.
    Reply late = sendExtra(first, "appointments", "2027-01-12 09:30 Scan\n");
    EXPECT_EQ(late.status, 403);
    EXPECT_EQ(late.body, "False");
    EXPECT_EQ(restoreExtrasReply(userId).body, "");
}

TEST_P(BackupExtras, TheRecordsOfAnAbandonedBackupAreSweptWithIt) {
    std::string userId = signUpAndIn();
    std::string dataId = startBackup(userId, "5-3-2016,");  // its day never comes
    EXPECT_EQ(sendExtra(dataId, "kickSessions", "5-3-2016,1457168400,754,10,0;").body, "Done");
    std::int64_t backupId = store->findHandle(dataId, clock.now())->backupId;
    ASSERT_EQ(store->extrasOf(backupId).size(), 1u);
    clock.advance(limits.sessionSeconds + 1);
    service->sweep();
    EXPECT_TRUE(store->extrasOf(backupId).empty());
}

INSTANTIATE_TEST_SUITE_P(Sqlite, BackupExtras, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, BackupExtras, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
