// The chat room: newest first, whole groups whatever the texts hold, caps
// that match the app's boxes, and a post rate per address.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

using net::Endpoint;

class Chat : public ServiceTest {
protected:
    void SetUp() override {
        limits.chatPostsPerAddress = {1000, 60};
        ServiceTest::SetUp();
    }
    net::ChatListReply list() { return net::parseChatListReply(call(Endpoint::ChatList, "4").body); }
};

TEST_P(Chat, ATextWithBarsComesBackAsWholeGroups) {
    call(Endpoint::ChatPost, net::chatPostBody("Lan", "a|b||c|"));
    call(Endpoint::ChatPost, net::chatPostBody("Mai", "|"));
    net::ChatListReply reply = list();
    ASSERT_EQ(reply.messages.size(), 2u);
    EXPECT_EQ(reply.messages[0].sender, "Mai");
    EXPECT_EQ(reply.messages[0].text, "\xC2\xA6");
    EXPECT_EQ(reply.messages[1].sender, "Lan");
    EXPECT_EQ(reply.messages[1].text, "a\xC2\xA6" "b\xC2\xA6\xC2\xA6" "c\xC2\xA6");
}

TEST_P(Chat, TheListHoldsTheNewestFiftyNewestFirst) {
    for (int i = 0; i < 60; ++i) {
        call(Endpoint::ChatPost, net::chatPostBody("Lan", "message " + std::to_string(i)));
        clock.advance(1);
    }
    net::ChatListReply reply = list();
    ASSERT_EQ(reply.messages.size(), 50u);
    EXPECT_EQ(reply.messages.front().text, "message 59");
    EXPECT_EQ(reply.messages.back().text, "message 10");
}

TEST_P(Chat, TheSideTextIsTheTimeOfPosting) {
    clock.advance(3600);
    call(Endpoint::ChatPost, "4|Lan|Hi");
    std::time_t posted = static_cast<std::time_t>(clock.now());
    std::tm local{};
    localtime_r(&posted, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "%H:%M %d/%m", &local);
    clock.advance(120);
    EXPECT_EQ(list().messages.at(0).side, expected);
}

TEST_P(Chat, NamesAndTextsAreCappedLikeTheAppsBoxes) {
    std::string seventy(70, 'x');
    EXPECT_EQ(call(Endpoint::ChatPost, net::chatPostBody("Lan", seventy)).status, 200);
    EXPECT_EQ(call(Endpoint::ChatPost, net::chatPostBody("Lan", seventy + "x")).status, 400);
    // 70 Vietnamese characters are 210 bytes and still fit.
    std::string vietnamese;
    for (int i = 0; i < 70; ++i) vietnamese += "\xE1\xBB\x87";
    EXPECT_EQ(call(Endpoint::ChatPost, net::chatPostBody("Lan", vietnamese)).status, 200);
    EXPECT_EQ(call(Endpoint::ChatPost, net::chatPostBody(std::string(15, 'n'), "Hi")).status, 400);
    EXPECT_EQ(call(Endpoint::ChatPost, net::chatPostBody("Lan", "bad \xFF byte")).status, 400);
    EXPECT_EQ(list().messages.size(), 2u);
}

TEST_P(Chat, LineBreaksInATextBecomeSpaces) {
    call(Endpoint::ChatPost, "4|Lan|one\ntwo");
    EXPECT_EQ(list().messages.at(0).text, "one two");
}

TEST_P(Chat, PostsAreLimitedPerAddress) {
    limits.chatPostsPerAddress = {3, 60};
    service = std::make_unique<Service>(*store, clock, tokens, hasher, limits);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(call(Endpoint::ChatPost, "4|Lan|Hi").status, 200);
    EXPECT_EQ(call(Endpoint::ChatPost, "4|Lan|Hi").status, 429);
    EXPECT_EQ(call(Endpoint::ChatPost, "4|Mai|Hi", kElsewhere).status, 200);
    EXPECT_EQ(list().messages.size(), 4u);
    clock.advance(60);
    EXPECT_EQ(call(Endpoint::ChatPost, "4|Lan|Hi").status, 200);
}

TEST_P(Chat, AnotherInstancesPostShowsWithinTheCacheTime) {
    Service other(*store, clock, tokens, hasher, limits);
    EXPECT_TRUE(list().messages.empty());
    other.handle(Endpoint::ChatPost, "4|Mai|from the other instance", kHome);
    clock.advance(limits.chatCacheSeconds);
    ASSERT_EQ(list().messages.size(), 1u);
}

TEST_P(Chat, EachInstanceAnswersItsOwnListFromMemoryAndNoneOnceItHasAPost) {
    // Two instances of one database, asked in turn on one thread: each has
    // a cached list of its own, and a post to one drops that one's.
    Service other(*store, clock, tokens, hasher, limits);
    EXPECT_TRUE(list().messages.empty());
    other.handle(Endpoint::ChatPost, "4|Mai|from the other instance", kHome);
    ASSERT_EQ(net::parseChatListReply(other.handle(Endpoint::ChatList, "4", kHome).body).messages.size(), 1u);
    for (int round = 0; round < 3; ++round) {
        auto mine = service->answerFromMemory(Endpoint::ChatList, "4");
        auto theirs = other.answerFromMemory(Endpoint::ChatList, "4");
        ASSERT_TRUE(mine && theirs);
        EXPECT_TRUE(net::parseChatListReply(*mine).messages.empty());
        EXPECT_EQ(net::parseChatListReply(*theirs).messages.size(), 1u);
    }
    ASSERT_NE(service->answerFromMemory(Endpoint::ChatList, "4"), nullptr);  // the last one asked here
    call(Endpoint::ChatPost, "4|Lan|here");
    EXPECT_EQ(service->answerFromMemory(Endpoint::ChatList, "4"), nullptr);  // to the store
    EXPECT_NE(other.answerFromMemory(Endpoint::ChatList, "4"), nullptr);
    EXPECT_EQ(list().messages.size(), 2u);
    EXPECT_EQ(net::parseChatListReply(*service->answerFromMemory(Endpoint::ChatList, "4")).messages.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, Chat, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, Chat, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
