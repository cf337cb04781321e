// The protocol's examples seen from the service: bodies in, replies out.
#include <gtest/gtest.h>

#include <array>

#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

using net::Endpoint;

class ServiceProtocol : public ServiceTest {};

TEST_P(ServiceProtocol, AccountCreationRepliesDoneThenExist) {
    EXPECT_EQ(call(Endpoint::AccountCreation, "4,a,b,c").body, "Done");
    EXPECT_EQ(call(Endpoint::AccountCreation, "4,a,b,c").body, "Exist");
    EXPECT_EQ(call(Endpoint::AccountCreation, "4,A,b,other").body, "Exist");  // case of the e-mail
}

TEST_P(ServiceProtocol, SignInRepliesATokenAndTheNameWithinFourteenCharacters) {
    call(Endpoint::AccountCreation, "4,a,b,c");
    Reply reply = call(Endpoint::SignIn, "4,a,c");
    EXPECT_EQ(reply.status, 200);
    ASSERT_EQ(net::characterCount(reply.body), 14u) << reply.body;
    net::SignInReply parsed = net::parseSignInReply(reply.body);
    ASSERT_EQ(parsed.kind, net::SignInReply::Kind::Accepted);
    EXPECT_EQ(parsed.userId.size(), 12u);  // all that the name leaves
    EXPECT_EQ(parsed.userName, "b");
    EXPECT_EQ(reply.body.find('\n'), std::string::npos);
    EXPECT_NE(call(Endpoint::SignIn, "4,a,c").body, reply.body);  // a new session each time
}

TEST_P(ServiceProtocol, AWrongPasswordOrUnknownAccountIsFalse) {
    call(Endpoint::AccountCreation, "4,a,b,c");
    EXPECT_EQ(call(Endpoint::SignIn, "4,a,wrong").body, "False");
    EXPECT_EQ(call(Endpoint::SignIn, "4,nobody,c").body, "False");
}

TEST_P(ServiceProtocol, LongNamesGiveWayToKeepTheTokenLongEnough) {
    struct Case {
        const char* name;
        const char* replyName;
    };
    const Case cases[] = {
        {"Lan", "Lan"},
        {"Hoa", "Hoa"},
        {"dfName", "dfName"},  // the app's placeholder must come back whole
        {"Mai Anh", "Mai An"},
        {"Nguy\xE1\xBB\x85n Th\xE1\xBB\x8B", "Nguy\xE1\xBB\x85n"},  // characters, not bytes
        {"a|b", "a\xC2\xA6" "b"},  // '|' would split the reply
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string email = "user" + std::to_string(i++);
        ASSERT_EQ(call(Endpoint::AccountCreation, net::accountCreationBody(email, c.name, "pw")).body,
                  "Done");
        Reply reply = call(Endpoint::SignIn, net::signInBody(email, "pw"));
        net::SignInReply parsed = net::parseSignInReply(reply.body);
        ASSERT_EQ(parsed.kind, net::SignInReply::Kind::Accepted) << c.name;
        EXPECT_EQ(parsed.userName, c.replyName);
        EXPECT_GE(parsed.userId.size(), kMinTokenLength);
        EXPECT_LE(net::characterCount(reply.body), 14u);
    }
}

TEST_P(ServiceProtocol, BackupHeaderRepliesAFourteenCharacterDataId) {
    std::string userId = signUpAndIn();
    Reply reply = call(Endpoint::BackupHeader, userId + "|||||5-3-2016,6-3-2016,");
    EXPECT_EQ(reply.body.size(), 14u);
    EXPECT_EQ(net::parseBackupHeaderReply(reply.body).kind, net::BackupHeaderReply::Kind::Accepted);
    EXPECT_EQ(call(Endpoint::BackupHeader, "nobody|||||5-3-2016,").body, "false");
}

TEST_P(ServiceProtocol, DayBackupsAndRestoreFollowTheNinePieceGroups) {
    std::string userId = signUpAndIn();
    std::string dataId = startBackup(userId, "5-3-2016,6-3-2016,");
    // Each stored day says so, in a word the app tells from a failed transfer.
    EXPECT_EQ(call(Endpoint::DayBackup, dataId + "|||||||||5-3-2016").body, "Done");
    Reply second = call(Endpoint::DayBackup, dataId + "|true|||||||1|6-3-2016");
    EXPECT_EQ(second.status, 200);
    EXPECT_TRUE(net::isDayStoredReply(second.body)) << second.body;

    Reply header = call(Endpoint::RestoreHeader, userId);
    net::RestoreHeaderReply parsed = net::parseRestoreHeaderReply(header.body);
    ASSERT_EQ(parsed.kind, net::RestoreHeaderReply::Kind::Accepted) << header.body;
    EXPECT_EQ(parsed.index, "5-3-2016,6-3-2016,");
    EXPECT_EQ(parsed.dataId.size(), 14u);
    EXPECT_NE(parsed.dataId, dataId);

    Reply days = call(Endpoint::RestoreDays, parsed.dataId);
    EXPECT_EQ(days.body, "||||||||5-3-2016|1|true|||||||6-3-2016|");  // 18 pieces: two days
}

TEST_P(ServiceProtocol, TheRestoreHeaderGivesBackPiecesOneToFourAsTheBackupSentThem) {
    struct Case {
        const char* sent;      // pieces 1 to 4 of the backup header
        std::array<std::string, 4> back;
    };
    const Case cases[] = {
        {"1-2-2016|7-11-2016||", {"1-2-2016", "7-11-2016", "", ""}},  // our app: the pregnancy's dates
        {"|||", {"", "", "", ""}},                                   // a peer that sends them empty
    };
    std::string userId = signUpAndIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        Reply header = call(Endpoint::BackupHeader, userId + "|" + c.sent + "|");
        ASSERT_EQ(net::parseBackupHeaderReply(header.body).kind, net::BackupHeaderReply::Kind::Accepted);
        net::RestoreHeaderReply parsed = net::parseRestoreHeaderReply(call(Endpoint::RestoreHeader, userId).body);
        ASSERT_EQ(parsed.kind, net::RestoreHeaderReply::Kind::Accepted);
        EXPECT_EQ(parsed.extra, c.back);
    }
    // Pieces that are no short plain texts are refused with the header.
    EXPECT_EQ(call(Endpoint::BackupHeader, userId + "|" + std::string(65, 'x') + "||||").body, "false");
    EXPECT_EQ(call(Endpoint::BackupHeader, userId + "|a\nb||||").body, "false");
}

TEST_P(ServiceProtocol, RestoreWithoutABackupIsNoData) {
    std::string userId = signUpAndIn();
    EXPECT_EQ(call(Endpoint::RestoreHeader, userId).body, "NoData");
}

TEST_P(ServiceProtocol, AnEmptyIndexIsACompleteBackupOfNoDays) {
    std::string userId = signUpAndIn();
    startBackup(userId, "");
    net::RestoreHeaderReply parsed =
        net::parseRestoreHeaderReply(call(Endpoint::RestoreHeader, userId).body);
    ASSERT_EQ(parsed.kind, net::RestoreHeaderReply::Kind::Accepted);
    EXPECT_EQ(parsed.index, "");
    EXPECT_EQ(call(Endpoint::RestoreDays, parsed.dataId).body, "");
}

TEST_P(ServiceProtocol, ChatPostThenListShowsSenderTextAndTime) {
    EXPECT_EQ(call(Endpoint::ChatList, "4").body, "0|");
    EXPECT_EQ(call(Endpoint::ChatPost, "4|Lan|Hello").body, "");
    Reply list = call(Endpoint::ChatList, "4");
    net::ChatListReply parsed = net::parseChatListReply(list.body);
    ASSERT_EQ(parsed.messages.size(), 1u) << list.body;
    EXPECT_EQ(parsed.messages[0].sender, "Lan");
    EXPECT_EQ(parsed.messages[0].text, "Hello");
    EXPECT_FALSE(parsed.messages[0].side.empty());
    EXPECT_EQ(list.body.back(), '|');
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ServiceProtocol, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, ServiceProtocol, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
