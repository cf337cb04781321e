#include "net/Replies.h"

#include <gtest/gtest.h>

#include "net/Protocol.h"

namespace nm::net {
namespace {

TEST(AccountCreationReplies, OnlyTheThreeWholeWordsCount) {
    struct Case {
        const char* reply;
        AccountCreationReply expected;
    };
    const Case cases[] = {
        {"Done", AccountCreationReply::Created},   {"Exist", AccountCreationReply::Exists},
        {"False", AccountCreationReply::Refused},  {"", AccountCreationReply::Ignored},
        {"Done\n", AccountCreationReply::Ignored}, {"done", AccountCreationReply::Ignored},
        {"false", AccountCreationReply::Ignored},
    };
    for (const Case& c : cases) EXPECT_EQ(parseAccountCreationReply(c.reply), c.expected) << c.reply;
}

TEST(SignInReplies, AcceptAtMostFourteenCharactersSplitIntoIdAndName) {
    using Kind = SignInReply::Kind;
    struct Case {
        const char* reply;
        Kind kind;
        const char* userId;
        bool hasName;
        const char* userName;
    };
    const Case cases[] = {
        {"12|Lan", Kind::Accepted, "12", true, "Lan"},
        {"42|Mai", Kind::Accepted, "42", true, "Mai"},
        {"12345678|abcdefg", Kind::Ignored, "", false, ""},   // 16 characters
        {"1234567|abcdef", Kind::Accepted, "1234567", true, "abcdef"},  // exactly 14
        {"False", Kind::Refused, "", false, ""},
        {"", Kind::Ignored, "", false, ""},
        {"12", Kind::Accepted, "12", false, ""},              // no '|': id alone
        {"12|", Kind::Accepted, "12", false, ""},             // a trailing '|' adds no piece
        {"12||x", Kind::Accepted, "12", true, ""},
        // 13 characters in 17 bytes: characters count, not bytes.
        {"AbCdEfGh|Nguy\xE1\xBB\x85", Kind::Accepted, "AbCdEfGh", true, "Nguy\xE1\xBB\x85"},
    };
    for (const Case& c : cases) {
        SignInReply reply = parseSignInReply(c.reply);
        EXPECT_EQ(reply.kind, c.kind) << c.reply;
        EXPECT_EQ(reply.userId, c.userId) << c.reply;
        EXPECT_EQ(reply.hasUserName, c.hasName) << c.reply;
        EXPECT_EQ(reply.userName, c.userName) << c.reply;
    }
}

TEST(BackupHeaderReplies, LowerCaseFalseRefusesAndAnyOtherShortReplyIsTheDataId) {
    using Kind = BackupHeaderReply::Kind;
    struct Case {
        const char* reply;
        Kind kind;
        const char* dataId;
    };
    const Case cases[] = {
        {"false", Kind::Refused, ""},
        {"False", Kind::Accepted, "False"},  // a five-character data id
        {"9", Kind::Accepted, "9"},
        {"aB3dE6gH9jK2mN", Kind::Accepted, "aB3dE6gH9jK2mN"},
        {"aB3dE6gH9jK2mNp", Kind::Ignored, ""},
        {"", Kind::Ignored, ""},
    };
    for (const Case& c : cases) {
        BackupHeaderReply reply = parseBackupHeaderReply(c.reply);
        EXPECT_EQ(reply.kind, c.kind) << c.reply;
        EXPECT_EQ(reply.dataId, c.dataId) << c.reply;
    }
}

TEST(DayBackupReplies, OnlyTheWholeWordDoneMeansStored) {
    EXPECT_TRUE(isDayStoredReply("Done"));
    for (const char* reply : {"", "False", "done", "Done\n", " Done", "Done|"})
        EXPECT_FALSE(isDayStoredReply(reply)) << reply;
}

TEST(RestoreHeaderReplies, NeedSixPiecesForTheDataIdAndIndex) {
    using Kind = RestoreHeaderReply::Kind;
    struct Case {
        const char* reply;
        Kind kind;
        const char* dataId;
        const char* index;
    };
    const Case cases[] = {
        {"", Kind::Failed, "", ""},
        {"NoData", Kind::NoBackup, "", ""},
        {"nodata", Kind::Malformed, "", ""},
        {"7|a|b|c|d|5-3-2016,6-3-2016,", Kind::Accepted, "7", "5-3-2016,6-3-2016,"},
        {"7|a|b|c|d|5-3-2016,|", Kind::Accepted, "7", "5-3-2016,"},
        {"7|||||", Kind::Malformed, "", ""},  // five pieces: the trailing '|' adds none
        {"7||||||", Kind::Accepted, "7", ""},
        {"7|a|b|c|d|e|f|", Kind::Accepted, "7", "e"},
    };
    for (const Case& c : cases) {
        RestoreHeaderReply reply = parseRestoreHeaderReply(c.reply);
        EXPECT_EQ(reply.kind, c.kind) << c.reply;
        EXPECT_EQ(reply.dataId, c.dataId) << c.reply;
        EXPECT_EQ(reply.index, c.index) << c.reply;
    }
}

TEST(RestoredDays, EachGroupOfNineIsOneDayWithTheFlowLevelMovedLast) {
    auto one = parseRestoredDays("a|b|c|d|e|f|g|h|k|");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].dayKey, "k");
    EXPECT_EQ(one[0].value, "b|c|d|e|f|g|h|a|");

    const std::string group = "1|true|cramps||36.60|||note|5-3-2016|";
    EXPECT_EQ(parseRestoredDays(group + group).size(), 2u);                  // 18 pieces
    EXPECT_EQ(parseRestoredDays(group + group + "x|y|").size(), 2u);          // 20 pieces
    EXPECT_EQ(parseRestoredDays(group + group + "x|y").size(), 2u);
    EXPECT_EQ(parseRestoredDays(group)[0].value, "true|cramps||36.60|||note|1|");
    EXPECT_TRUE(parseRestoredDays("").empty());
    EXPECT_TRUE(parseRestoredDays("a|b|c|d|e|f|g|h|").empty());
}

TEST(ChatListReplies, SkipPieceZeroAndDropAnIncompleteLastMessage) {
    ChatListReply two = parseChatListReply("7|Lan|Hello|a|Mai|Hi|b|");
    ASSERT_FALSE(two.failed);
    ASSERT_EQ(two.messages.size(), 2u);
    EXPECT_EQ(two.messages[0].sender, "Lan");
    EXPECT_EQ(two.messages[0].text, "Hello");
    EXPECT_EQ(two.messages[0].side, "a");
    EXPECT_EQ(two.messages[1].sender, "Mai");
    EXPECT_EQ(two.messages[1].side, "b");

    EXPECT_TRUE(parseChatListReply("").failed);
    EXPECT_TRUE(parseChatListReply("7|Lan|Hello").messages.empty());  // no side text
    EXPECT_TRUE(parseChatListReply("0|").messages.empty());
    EXPECT_EQ(parseChatListReply("7|Lan|Hello|a|Mai|").messages.size(), 1u);
    EXPECT_EQ(parseChatListReply("7|Lan|Hi||").messages.size(), 1u);  // an empty side text
}

TEST(ServiceReplies, ReadBackByTheAppsOwnParsers) {
    SignInReply signIn = parseSignInReply(signInReply("AbCdEfGh", "Lan"));
    EXPECT_EQ(signIn.kind, SignInReply::Kind::Accepted);
    EXPECT_EQ(signIn.userId, "AbCdEfGh");
    EXPECT_EQ(signIn.userName, "Lan");

    for (const char* index : {"", "5-3-2016,6-3-2016,"}) {
        RestoreHeaderReply header =
            parseRestoreHeaderReply(restoreHeaderReply("aB3dE6gH9jK2mN", {"x|y", "", "", ""}, index));
        EXPECT_EQ(header.kind, RestoreHeaderReply::Kind::Accepted) << index;
        EXPECT_EQ(header.dataId, "aB3dE6gH9jK2mN");
        EXPECT_EQ(header.index, index);
    }

    std::string days;
    appendRestoredDay(days, "5-3-2016", {"true", "", "", "36.60", "", "", "", "1"});
    appendRestoredDay(days, "6-3-2016", {"", "", "", "", "", "", "", ""});
    auto restored = parseRestoredDays(days);
    ASSERT_EQ(restored.size(), 2u);
    EXPECT_EQ(restored[0].dayKey, "5-3-2016");
    EXPECT_EQ(restored[0].value, "true|||36.60||||1|");
    EXPECT_EQ(restored[1].value, "||||||||");
}

TEST(RestoredExtras, ComeBackWholeWhateverTheValuesHold) {
    const std::vector<RestoredExtraValue> sent = {
        {"appointments", "2027-01-12 09:30 Kh\xC3\xA1m | 2\n2027-02-01 14:00 |3|\n"},
        {"contractionSessions", "1457168400/55,1457168700/;"},
        {"kickSessions", ""},
        {"tabletReminder", "on 08:30"},
    };
    std::string reply;
    for (const RestoredExtraValue& extra : sent) appendRestoredExtra(reply, extra.key, extra.value);
    EXPECT_EQ(reply.substr(0, 16), "appointments|48|");
    EXPECT_EQ(tryParseRestoredExtras(reply), sent);
    EXPECT_EQ(tryParseRestoredExtras(""), std::vector<RestoredExtraValue>{});  // a backup without any
}

TEST(RestoredExtras, AReplyThatIsCutGarbledOrHostileIsRefusedWhole) {
    const std::string big(kMaxExtraValueBytes + 1, 'x');
    const char* refused[] = {
        "kickSessions|3|abc",                       // no closing bar
        "kickSessions|3|ab|",                       // shorter than its length
        "kickSessions|2|abc|",                      // longer than its length
        "kickSessions|3|abc|tabletReminder|",       // cut in the next entry's length
        "kickSessions|3|abc|kickSessions|1|d|",     // the same key twice
        "appPass|3|abc|",                           // not one of the tools' keys
        "5-3-2016|8|||||||||",                      // nor a day
        "kickSessions||abc|",                       // no length
        "kickSessions|+3|abc|",                     // a length that is not plain digits
        "kickSessions|-1|abc|",
        "kickSessions|99999999|abc|",               // more digits than any allowed length
        "kickSessions",
        "|",
    };
    for (const char* reply : refused) EXPECT_FALSE(tryParseRestoredExtras(reply)) << reply;
    std::string tooLong = "appointments|" + std::to_string(big.size()) + "|" + big + "|";
    EXPECT_FALSE(tryParseRestoredExtras(tooLong));
    std::string atBound = "appointments|" + std::to_string(big.size() - 1) + "|" + big.substr(1) + "|";
    EXPECT_TRUE(tryParseRestoredExtras(atBound));
}

TEST(ServiceReplies, ChatListAlwaysSplitsIntoWholeMessages) {
    std::vector<ChatMessage> sent = {{"L|an", "a|b||c", "07:39"}, {"Mai", "", "|"}, {"", "Hi", ""}};
    ChatListReply reply = parseChatListReply(chatListReply(sent));
    ASSERT_EQ(reply.messages.size(), sent.size());
    EXPECT_EQ(reply.messages[0].sender, "L\xC2\xA6" "an");
    EXPECT_EQ(reply.messages[0].text, "a\xC2\xA6" "b\xC2\xA6\xC2\xA6" "c");
    EXPECT_EQ(reply.messages[1].text, "");
    EXPECT_EQ(reply.messages[1].side, "\xC2\xA6");
    EXPECT_EQ(reply.messages[2].text, "Hi");
    EXPECT_EQ(chatListReply({}), "0|");
}

}  // namespace
}  // namespace nm::net
