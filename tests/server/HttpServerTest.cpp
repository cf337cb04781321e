// The HTTP front: exact replies on keep-alive connections, proper statuses
// with empty bodies for what is not served, the trusted proxy's client
// address, sign-ins that cannot crowd out the rest, and a log without bodies.
#include "HttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "HttpTestClient.h"
#include "RunningServer.h"
#include "ServiceTestSupport.h"
#include "store/SqliteStore.h"

namespace nm::service::testing {
namespace {

namespace http = boost::beast::http;

class HttpFront : public ::testing::Test {
protected:
    TempDir dir;
    SqliteStore store{dir.path() + "/service.db", 4};
    ManualClock clock;
    SeededTokenSource tokens{5};
    PasswordHasher hasher{HashingCost::minimal()};
    Service service{store, clock, tokens, hasher};
};

TEST_F(HttpFront, RepliesAreExactTextsOnOneKeepAliveConnection) {
    RunningServer server(service, {});
    HttpTestClient client(server.port());
    EXPECT_EQ(client.post("/SendChat.ashx", "4|Lan|Hello").status, 200);
    for (int i = 0; i < 3; ++i) {
        HttpReply reply = client.post("/HandlerGetCH.ashx", "4");
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.keepAlive);
        EXPECT_EQ(reply.body.rfind("1|Lan|Hello|", 0), 0u) << reply.body;
        EXPECT_EQ(reply.body.back(), '|');
    }
    HttpReply created = client.post("/Adduser.ashx", "4,a,b,c");
    EXPECT_EQ(created.body, "Done");
    EXPECT_EQ(created.headers["Content-Length"], "4");
}

TEST_F(HttpFront, AChatListFromMemoryHasTheStoreBuiltHeadersFollowsPostsAndClosesWhenAsked) {
    RunningServer server(service, {});
    HttpTestClient client(server.port());
    for (const char* text : {"One", "Two"}) {
        ASSERT_EQ(client.post("/SendChat.ashx", std::string("4|Lan|") + text).status, 200);
        HttpReply built = client.post("/HandlerGetCH.ashx", "4");    // a post empties the memory
        HttpReply remembered = client.post("/HandlerGetCH.ashx", "4");
        EXPECT_EQ(remembered.status, 200);
        EXPECT_EQ(remembered.body, built.body);
        EXPECT_EQ(remembered.headers, built.headers);
        EXPECT_TRUE(remembered.keepAlive);
        EXPECT_NE(remembered.body.find(text), std::string::npos) << remembered.body;
    }
    HttpReply last = client.post("/HandlerGetCH.ashx", "4", {{"Connection", "close"}});
    EXPECT_EQ(last.status, 200);
    EXPECT_FALSE(last.keepAlive);
    EXPECT_NE(last.body.find("Two"), std::string::npos);
    EXPECT_THROW(client.post("/HandlerGetCH.ashx", "4"), boost::system::system_error);
}

TEST_F(HttpFront, WhatIsNotServedGetsAStatusAndAnEmptyBody) {
    HttpSettings settings;
    settings.maxBody = 1024;
    RunningServer server(service, settings);
    HttpTestClient client(server.port());

    HttpReply get = client.send(http::verb::get, "/HandlerGetCH.ashx", "");
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(get.headers["Allow"], "POST");
    EXPECT_EQ(get.body, "");
    for (const char* path : {"/nope", "/handlergetch.ashx", "/HandlerGetCH.ashx/", "/"}) {
        HttpReply reply = client.post(path, "4");
        EXPECT_EQ(reply.status, 404) << path;
        EXPECT_EQ(reply.body, "") << path;
    }
    HttpReply huge = client.post("/SendChat.ashx", "4|Lan|" + std::string(2000, 'x'));
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(huge.body, "");
    EXPECT_FALSE(huge.keepAlive);
}

TEST_F(HttpFront, EndpointsLiveUnderTheBasePath) {
    HttpSettings settings;
    settings.basePath = "/ninemoons/";
    RunningServer server(service, settings);
    HttpTestClient client(server.port());
    EXPECT_EQ(client.post("/ninemoons/HandlerGetCH.ashx", "4").body, "0|");
    EXPECT_EQ(client.post("/HandlerGetCH.ashx", "4").status, 404);
}

TEST_F(HttpFront, TheClientAddressComesFromForwardedForOnlyBehindTheTrustedProxy) {
    const std::map<std::string, std::string> fromHome = {{"X-Forwarded-For", "10.0.0.1, 198.51.100.7"}};
    const std::map<std::string, std::string> fromElsewhere = {{"X-Forwarded-For", "203.0.113.50"}};
    {
        HttpSettings settings;
        settings.trustedProxy = "127.0.0.1";
        RunningServer server(service, settings);
        HttpTestClient client(server.port());
        client.post("/Adduser.ashx", "4,a,b,c", fromHome);
        std::string userId = client.post("/UserLogin.ashx", "4,a,c", fromHome).body;
        userId = userId.substr(0, userId.find('|'));
        EXPECT_EQ(client.post("/getUserData.ashx", userId, fromHome).body, "NoData");
        EXPECT_EQ(client.post("/getUserData.ashx", userId, fromElsewhere).body, "");
        EXPECT_EQ(client.post("/getUserData.ashx", userId).body, "");  // the proxy itself
    }
    {
        // Without a trusted proxy the header is anyone's to write: ignored.
        RunningServer server(service, {});
        HttpTestClient client(server.port());
        std::string userId = client.post("/UserLogin.ashx", "4,a,c", fromHome).body;
        userId = userId.substr(0, userId.find('|'));
        EXPECT_EQ(client.post("/getUserData.ashx", userId, fromElsewhere).body, "NoData");
    }
}

TEST_F(HttpFront, ASignInFloodWaitsInItsOwnQueueWhileChatIsServed) {
    // Four times the real argon2id cost (about 0.4 s a hash), one hashing
    // thread and room for two sign-ins: the flood is turned away long before
    // the first hash is done.
    HashingCost cost = HashingCost::interactive();
    cost.operations *= 4;
    PasswordHasher slow{cost};
    Service slowService{store, clock, tokens, slow};
    slowService.handle(net::Endpoint::AccountCreation, "4,a,b,c", kHome);
    HttpSettings settings;
    settings.hashThreads = 1;
    settings.hashQueue = 2;
    RunningServer server(slowService, settings);

    constexpr int kFlood = 8;
    std::atomic<int> answered{0};
    std::vector<std::future<int>> flood;
    for (int i = 0; i < kFlood; ++i) {
        flood.push_back(std::async(std::launch::async, [&, port = server.port()] {
            HttpTestClient client(port);
            int status = client.post("/UserLogin.ashx", "4,a,c").status;
            ++answered;
            return status;
        }));
    }
    // While the accepted sign-ins hash one by one, chat goes on.
    while (answered.load() < kFlood - 2) std::this_thread::yield();
    HttpTestClient chat(server.port());
    EXPECT_EQ(chat.post("/HandlerGetCH.ashx", "4").body, "0|");
    EXPECT_LT(answered.load(), kFlood);

    int turnedAway = 0;
    for (auto& result : flood) turnedAway += result.get() == 503;
    EXPECT_EQ(turnedAway, kFlood - 2);
}

TEST_F(HttpFront, TheLogHasOneLinePerRequestAndNoBody) {
    std::FILE* file = std::tmpfile();
    {
        AccessLog log(file);
        RunningServer server(service, {}, &log);
        HttpTestClient client(server.port());
        client.post("/Adduser.ashx", "4,lan@example.org,Lan,hunter2");
        client.post("/UserLogin.ashx?token=x", "4,lan@example.org,hunter2");
        client.post("/nope", "secret note");
    }
    std::rewind(file);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    std::fclose(file);
    std::istringstream lines(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    ASSERT_EQ(all.size(), 3u) << text;
    EXPECT_NE(all[0].find(" 127.0.0.1 POST /Adduser.ashx 200 4 "), std::string::npos) << all[0];
    EXPECT_NE(all[1].find(" POST /UserLogin.ashx 200 "), std::string::npos) << all[1];
    EXPECT_NE(all[2].find(" POST /nope 404 0 "), std::string::npos) << all[2];
    for (const char* secret : {"hunter2", "lan@example.org", "secret note", "token=x"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace nm::service::testing
