// The HTTP client against a service of the test's own on loopback (real
// sockets): bodies travel as bytes, replies arrive on the UI thread only
// with their status, every kind of failure is status 0 and an empty body, a
// dropped transfer is cut and never answered, and a burst keeps to the
// in-flight cap with each time-out counted from when its request was sent.
#include "platform/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/FaultyService.h"
#include "testdriver/TestDriver.h"

namespace {

using namespace std::chrono_literals;
using nmtest::FaultyService;
using Fault = FaultyService::Fault;

FaultyService::Rule echo(std::chrono::milliseconds delay = 0ms) {
    return [delay](const FaultyService::Request& r) { return FaultyService::reply("got:" + r.body, delay); };
}

// A client whose replies reach a driven director's UI thread, as the app
// context's do.
struct DrivenClient {
    tk::TestDriver drive{960, 640};
    nm::HttpClient http{[this](std::function<void()> task) { drive.director().runOnUiThread(std::move(task)); }};
    DrivenClient() { drive.watchReplies(http); }
};

// Frames until every reply has been handled, in real time (at most 10 s).
void settle(tk::TestDriver& drive) { drive.awaitReplies(10); }

// Waits in real time (at most 10 s) until `done` holds.
template <class Done>
bool eventually(Done done) {
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(2ms);
    return done();
}

TEST(HttpClient, ABodyTravelsAsItsBytesAndTheReplyArrivesOnTheUiThreadOnly) {
    FaultyService service(echo());
    DrivenClient client;
    tk::TestDriver& drive = client.drive;
    const std::string body = std::string("4,lan@example.com,Lan,p|a,ss ") + "Thứ Hai \x01" + std::string(3000, 'x');
    nm::HttpReply reply;
    bool answered = false;
    nm::Transfer t = client.http.post(service.url() + "Adduser.ashx", body, "POST test1",
                                                 [&](const nm::HttpReply& r) {
                                                     reply = r;
                                                     answered = true;
                                                 });
    // Nothing arrives between frames, even once the service has answered.
    ASSERT_TRUE(eventually([&] { return client.http.delivered() == 1; }));
    EXPECT_FALSE(answered);
    settle(drive);
    EXPECT_TRUE(answered);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "got:" + body);
    EXPECT_FALSE(t.active());
    ASSERT_EQ(service.requests().size(), 1u);
    const std::string headers = service.requests()[0].headers;
    EXPECT_EQ(headers.rfind("POST /Adduser.ashx HTTP/1.1", 0), 0u) << headers;
    EXPECT_EQ(headers.find("Content-Type"), std::string::npos) << headers;  // the client adds none
    EXPECT_EQ(headers.find("Expect"), std::string::npos) << headers;
}

TEST(HttpClient, AReplyCarriesItsStatusWhateverItIs) {
    FaultyService service([](const FaultyService::Request&) { return FaultyService::reply("slow down", 0ms, 429); });
    DrivenClient client;
    tk::TestDriver& drive = client.drive;
    nm::HttpReply reply;
    nm::Transfer t = client.http.post(service.url(), "4|Lan|hi", {}, [&](const nm::HttpReply& r) { reply = r; });
    settle(drive);
    EXPECT_EQ(reply.status, 429);
    EXPECT_EQ(reply.body, "slow down");
}

TEST(HttpClient, EveryKindOfFailedTransferIsStatusZeroAndAnEmptyBodyWithinItsTimeOut) {
    int closedPort = 0;
    {
        FaultyService gone(echo());  // a port that was just free, and is closed again
        closedPort = gone.port();
    }
    FaultyService faulty([](const FaultyService::Request& r) {
        if (r.path == "cut") return FaultyService::fault(Fault::Cut);
        if (r.path == "garble") return FaultyService::fault(Fault::Garble);
        if (r.path == "truncate") return FaultyService::fault(Fault::Truncate);
        return FaultyService::fault(Fault::Silent);
    });
    DrivenClient client;
    tk::TestDriver& drive = client.drive;
    nm::HttpClient& http = client.http;
    http.setOptions({1000, 1, 8, true});
    const std::vector<std::string> urls = {
        "http://127.0.0.1:" + std::to_string(closedPort) + "/x",  // refused
        "http://no-such-host.invalid/x",                          // no such host
        "file:///etc/passwd",                                     // only web addresses
        "not a url",
        faulty.url() + "cut",
        faulty.url() + "garble",
        faulty.url() + "truncate",
        faulty.url() + "silent",  // a service that stopped answering
    };
    std::vector<std::string> outcomes;
    std::vector<nm::Transfer> transfers;
    for (const std::string& url : urls)
        transfers.push_back(http.post(url, "4", {}, [&, url](const nm::HttpReply& r) {
            outcomes.push_back(url + " -> " + std::to_string(r.status) + ":" + r.body);
        }));
    drive.awaitReplies(30);  // the stall limit of a second ends the silent one
    std::vector<std::string> expected;
    for (const std::string& url : urls) expected.push_back(url + " -> 0:");
    std::sort(outcomes.begin(), outcomes.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(outcomes, expected);
}

TEST(HttpClient, ADroppedTransferIsCutOnTheNetworkAndItsHandlerNeverRuns) {
    FaultyService service(echo(3s));
    DrivenClient client;
    tk::TestDriver& drive = client.drive;
    nm::HttpClient& http = client.http;
    int heard = 0;
    {
        nm::Transfer t = http.post(service.url(), "a", {}, [&](const nm::HttpReply&) { ++heard; });
        ASSERT_TRUE(eventually([&] { return service.requests().size() == 1; }));
    }  // the screen is left while the service prepares the reply
    EXPECT_TRUE(eventually([&] { return service.abandoned() == 1; }));  // the connection was closed
    settle(drive);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(http.pending(), 0);
}

TEST(HttpClient, ABurstKeepsToTheInFlightCapAndEachTimeOutCountsFromItsSending) {
    // 60 requests answered after 100 ms each, four at a time, take 1.5 s; a
    // one-second limit that counted the wait in the queue would fail the
    // later ones.
    FaultyService service(echo(100ms));
    DrivenClient client;
    tk::TestDriver& drive = client.drive;
    nm::HttpClient& http = client.http;
    http.setOptions({1000, 1, 4, true});
    std::vector<std::string> replies;
    std::vector<nm::Transfer> transfers;
    for (int i = 0; i < 60; ++i)
        transfers.push_back(http.post(service.url() + "setUserNote.ashx", std::to_string(i), {},
                                      [&](const nm::HttpReply& r) { replies.push_back(r.body); }));
    drive.awaitReplies(20);
    ASSERT_EQ(replies.size(), 60u);
    EXPECT_EQ(std::count(replies.begin(), replies.end(), std::string()), 0);
    std::sort(replies.begin(), replies.end());
    EXPECT_TRUE(std::adjacent_find(replies.begin(), replies.end()) == replies.end());
    EXPECT_LE(service.mostHeldAtOnce(), 4);
    EXPECT_LE(service.mostOpenAtOnce(), 4);  // connections are kept and reused
}

TEST(HttpClient, AnInterceptedRequestIsAnsweredAlongTheRoadOfARealReply) {
    DrivenClient client;
    tk::TestDriver& drive = client.drive;
    nm::HttpClient& http = client.http;
    std::vector<nm::HttpClient::Exchange> held;
    http.setInterceptor([&](nm::HttpClient::Exchange e) { held.push_back(std::move(e)); });
    std::vector<std::string> heard;
    nm::Transfer kept = http.post("http://service/a", "body a", "POST test1",
                                  [&](const nm::HttpReply& r) { heard.push_back(r.body); });
    nm::Transfer left = http.post("http://service/b", "body b", {},
                                  [&](const nm::HttpReply& r) { heard.push_back("left:" + r.body); });
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].url, "http://service/a");
    EXPECT_EQ(held[0].body, "body a");
    EXPECT_EQ(held[0].tag, "POST test1");

    held[0].answer({200, "Done"});
    held[0].answer({200, "twice"});  // only the first answer counts
    held[1].answer({200, "late"});
    left.cancel();  // its reply already waits for the UI thread, and is never handled
    EXPECT_TRUE(heard.empty());  // replies wait for the UI thread's next frame
    EXPECT_EQ(http.pending(), 2);
    drive.frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"Done"}));
    EXPECT_EQ(http.pending(), 0);
    EXPECT_EQ(http.delivered(), 2);
}

// A scripted run against a real service: replies, and the requests they
// lead to, are handled without the manual clock moving, and a timer's
// request is answered at the moment of the clock it was sent.
TEST(TestDriver, WaitsInRealTimeForRepliesAndTheRequestsTheyLeadTo) {
    FaultyService service(echo(20ms));
    DrivenClient client;
    tk::TestDriver& drive = client.drive;
    nm::HttpClient& http = client.http;
    std::vector<std::string> replies;
    nm::Transfer second;
    nm::Transfer first = http.post(service.url(), "first", {}, [&](const nm::HttpReply& r) {
        replies.push_back(r.body);
        second = http.post(service.url(), "second", {}, [&](const nm::HttpReply& again) { replies.push_back(again.body); });
    });
    const double before = drive.now();
    EXPECT_TRUE(drive.awaitReplies(10));
    EXPECT_EQ(replies, (std::vector<std::string>{"got:first", "got:second"}));
    EXPECT_EQ(drive.now(), before);

    auto timerOwner = tk::Node::create();
    drive.run(tk::Scene::create());
    drive.director().runningScene()->addChild(timerOwner);
    double answeredAt = -1;
    nm::Transfer poll;
    timerOwner->schedule([&](float) {
        timerOwner->unschedule("poll");
        poll = http.post(service.url(), "poll", {}, [&](const nm::HttpReply&) { answeredAt = drive.now(); });
    }, 0.5f, "poll");
    const double start = drive.now();
    drive.advanceWithReplies(1);
    EXPECT_NEAR(drive.now() - start, 1, 0.021);
    EXPECT_GE(answeredAt - start, 0.5 - 1e-6);
    EXPECT_LT(answeredAt - start, 0.5 + 0.021);  // in the frame the timer sent it
    EXPECT_EQ(http.pending(), 0);
}

}  // namespace
