#include "net/Requests.h"

#include <gtest/gtest.h>

#include "net/Protocol.h"

namespace nm::net {
namespace {

TEST(Endpoints, EachPathNamesItsEndpointExactly) {
    for (Endpoint endpoint : kEndpoints) {
        std::string_view path = endpointPath(endpoint);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(endpointOfPath(path), endpoint) << path;
    }
    EXPECT_EQ(endpointPath(Endpoint::ChatList), "HandlerGetCH.ashx");
    for (const char* wrong : {"", "adduser.ashx", "/Adduser.ashx", "Adduser.ashx/", "Adduser"}) {
        EXPECT_FALSE(endpointOfPath(wrong)) << wrong;
    }
}

TEST(Characters, CountCodePointsAndStrayBytesNotBytes) {
    struct Case {
        const char* text;
        std::size_t count;
    };
    const Case cases[] = {
        {"", 0},
        {"12|Lan", 6},
        {"Nguy\xE1\xBB\x85n", 6},        // "Nguyễn": 8 bytes
        {"\xF0\x9F\x8C\x99", 1},          // one emoji, 4 bytes
        {"a\xFF" "b", 3},                 // a stray byte is a character
        {"\xE1\xBB", 2},                  // a cut sequence: two stray bytes
    };
    for (const Case& c : cases) EXPECT_EQ(characterCount(c.text), c.count) << c.text;
    EXPECT_EQ(firstCharacters("Nguy\xE1\xBB\x85n", 5), "Nguy\xE1\xBB\x85");
    EXPECT_EQ(firstCharacters("Lan", 10), "Lan");
    EXPECT_EQ(firstCharacters("Lan", 0), "");
}

TEST(RequestBodies, FollowTheEndpointTableFormats) {
    struct Case {
        std::string body;
        const char* expected;
    };
    const Case cases[] = {
        {accountCreationBody("a", "b", "c"), "4,a,b,c"},
        {signInBody("a", "c"), "4,a,c"},
        {backupHeaderBody("17", "5-3-2016,6-3-2016,"), "17|||||5-3-2016,6-3-2016,"},
        {backupHeaderBody("17", ""), "17|||||"},
        {dayBackupBody("9", "||||||||", "5-3-2016"), "9|||||||||5-3-2016"},
        {dayBackupBody("9", "true|||||||1|", "5-3-2016"), "9|true|||||||1|5-3-2016"},
        {restoreHeaderBody("17"), "17"},
        {restoreDaysBody("9"), "9"},
        {chatListBody(), "4"},
        {chatPostBody("Lan", "Hello"), "4|Lan|Hello"},
        {extraBackupBody("9", "kickSessions", "5-3-2016,1457168400,754,10,0;"),
         "9|kickSessions|5-3-2016,1457168400,754,10,0;"},
        {extraBackupBody("9", "tabletReminder", ""), "9|tabletReminder|"},
        {restoreExtrasBody("9"), "9"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.body, c.expected);
}

TEST(RequestBodies, AccountFieldsReadBackOnlyWithoutExtraCommas) {
    auto created = tryParseAccountCreation("4,a@b.c,Lan,secret");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->email, "a@b.c");
    EXPECT_EQ(created->userName, "Lan");
    EXPECT_EQ(created->password, "secret");
    auto signIn = tryParseSignIn("4,a@b.c,secret");
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->email, "a@b.c");
    EXPECT_EQ(signIn->password, "secret");
    // An empty last field is a field: "4,a,b," has an empty password.
    auto emptyPassword = tryParseAccountCreation("4,a,b,");
    ASSERT_TRUE(emptyPassword);
    EXPECT_EQ(emptyPassword->password, "");

    for (const char* body : {"", "4", "4,a,b", "4,a,b,c,d", "5,a,b,c", "4,a,b,c,", " 4,a,b,c"}) {
        EXPECT_FALSE(tryParseAccountCreation(body)) << body;
    }
    for (const char* body : {"", "4,a", "4,a,b,c", "3,a,b", "4,a,se,cret", "4a,b"}) {
        EXPECT_FALSE(tryParseSignIn(body)) << body;
    }
}

TEST(RequestBodies, BackupHeaderNeedsSixFieldsAndAUserId) {
    auto header = tryParseBackupHeader("17|||||5-3-2016,6-3-2016,");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->userId, "17");
    EXPECT_EQ(header->index, "5-3-2016,6-3-2016,");
    auto empty = tryParseBackupHeader("17|||||");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->index, "");
    for (const char* body : {"", "17", "17||||", "|||||5-3-2016,", "17||||||5-3-2016,"}) {
        EXPECT_FALSE(tryParseBackupHeader(body)) << body;
    }
}

TEST(RequestBodies, DayBackupSplitsIntoDataIdFieldsAndKey) {
    struct Case {
        const char* body;
        const char* dataId;
        std::vector<std::string> fields;
        const char* key;
    };
    const Case cases[] = {
        {"9|||||||||5-3-2016", "9", {"", "", "", "", "", "", "", ""}, "5-3-2016"},
        {"9|true|||||||1|5-3-2016", "9", {"true", "", "", "", "", "", "", "1"}, "5-3-2016"},
        {"9|true|a|5-3-2016", "9", {"true", "a"}, "5-3-2016"},  // a short stored value
        {"9|5-3-2016", "9", {}, "5-3-2016"},                     // an empty stored value
        {"9|||||||||", "9", {"", "", "", "", "", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        auto day = tryParseDayBackup(c.body);
        ASSERT_TRUE(day) << c.body;
        EXPECT_EQ(day->dataId, c.dataId);
        EXPECT_EQ(day->fields, c.fields) << c.body;
        EXPECT_EQ(day->dayKey, c.key);
    }
    for (const char* body : {"", "9", "|||||||||5-3-2016"}) {
        EXPECT_FALSE(tryParseDayBackup(body)) << body;
    }
}

TEST(RequestBodies, AnExtrasBodySplitsAtItsFirstTwoBarsAndKeepsTheRestAsTheValue) {
    struct Case {
        std::string body;
        bool read;
        const char* dataId;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {extraBackupBody("9", "appointments", "2027-01-12 09:30 a|b||\n"), true, "9", "appointments",
         "2027-01-12 09:30 a|b||\n"},
        {"9|tabletReminder|", true, "9", "tabletReminder", ""},
        {"9||x", true, "9", "", "x"},  // read; the service refuses the empty key
        {"9|kickSessions", false, "", "", ""},
        {"|kickSessions|x", false, "", "", ""},
        {"9", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto request = tryParseExtraBackup(c.body);
        ASSERT_EQ(request.has_value(), c.read);
        if (!request) continue;
        EXPECT_EQ(request->dataId, c.dataId);
        EXPECT_EQ(request->key, c.key);
        EXPECT_EQ(request->value, c.value);
    }
    EXPECT_EQ(tryParseRestoreExtras("abc"), "abc");
    EXPECT_FALSE(tryParseRestoreExtras(""));
}

TEST(RequestBodies, RestoreAndChatBodiesReadBack) {
    EXPECT_EQ(tryParseRestoreHeader("17"), "17");
    EXPECT_FALSE(tryParseRestoreHeader(""));
    EXPECT_EQ(tryParseRestoreDays("abc"), "abc");
    EXPECT_FALSE(tryParseRestoreDays(""));
    EXPECT_TRUE(isChatListBody("4"));
    for (const char* body : {"", "4\n", "5", "44"}) EXPECT_FALSE(isChatListBody(body)) << body;

    struct Case {
        const char* body;
        const char* name;
        const char* text;
    };
    const Case posts[] = {
        {"4|Lan|Hello", "Lan", "Hello"},
        {"4|Lan|a|b", "Lan", "a|b"},  // the first '|' after the code ends the name
        {"4|Lan|", "Lan", ""},
        {"4||Hi", "", "Hi"},
    };
    for (const Case& c : posts) {
        auto post = tryParseChatPost(c.body);
        ASSERT_TRUE(post) << c.body;
        EXPECT_EQ(post->userName, c.name);
        EXPECT_EQ(post->text, c.text);
    }
    for (const char* body : {"", "4", "4|Lan", "5|Lan|Hi", "4Lan|Hi", "|Lan|Hi"}) {
        EXPECT_FALSE(tryParseChatPost(body)) << body;
    }
}

}  // namespace
}  // namespace nm::net
