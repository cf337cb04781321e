// The HTTP front never waits on the store: a store that hangs holds up only
// the requests that need it, a full pool of store workers turns requests
// away at once, a stop drains what is under way, and /healthz and /metrics
// tell an operator how things stand.
#include <gtest/gtest.h>

#include <future>

#include "DayKeys.h"
#include "GatedStore.h"
#include "HttpTestClient.h"
#include "RunningServer.h"
#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

namespace http = boost::beast::http;

// Runs the service behind a real HTTP server while the test decides when the store may answer. The
// fixture opens a fresh store on the chosen backend, wraps it in a gate and builds the service
// over that gate, and every test then puts its own server in front. Where the gate is used, the
// pattern is to close it, send requests from other threads, wait until they stand at it, look at
// what the server still does, then open it and collect the replies. That wait matters: without it
// the checks could run before the store holds anything.
class StoreWorkers : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // A skip raised here keeps the test body from running, so the tests can use the pointers
        // below without checking them.
        if (auto why = backendUnavailable(GetParam())) GTEST_SKIP() << *why;
        inner = openFreshStore(GetParam(), dir);
        gated = std::make_unique<GatedStore>(*inner);
        service = std::make_unique<Service>(*gated, clock, tokens, hasher);
    }
    // A request on a connection of its own, answered later.
    std::future<HttpReply> postLater(unsigned short port, std::string path, std::string body) {
        // The launch policy forces a real thread, since a deferred call would send nothing until
        // get(). Port, path and body are captured by value because the request outlives this call.
        return std::async(std::launch::async, [port, path, body] {
            HttpTestClient client(port);
            return client.post(path, body);
        });
    }

    // Declaration order matters: members are destroyed in reverse, so the service goes before the
    // gate it was built on, the gate before the inner store, and the store before its directory.
    TempDir dir;
    std::unique_ptr<Store> inner;
    std::unique_ptr<GatedStore> gated;
    ManualClock clock;
    SeededTokenSource tokens{11};
    PasswordHasher hasher{HashingCost::minimal()};
    std::unique_ptr<Service> service;
};

TEST_P(StoreWorkers, AChatListIsAnsweredWhileTheStoreHoldsOtherRequests) {
    HttpSettings settings;
    settings.threads = 1;  // one reactor: a store call on it would stall everything
    settings.storeThreads = 4;
    RunningServer server(*service, settings);
    HttpTestClient chat(server.port());
    // Asked while the gate is still open, so that the list is already in memory. The manual clock
    // stands still in this test, so the list stays fresh for the requests below.
    ASSERT_EQ(chat.post("/HandlerGetCH.ashx", "4").body, "0|");

    gated->close();
    std::vector<std::future<HttpReply>> held;
    for (int i = 0; i < 3; ++i) held.push_back(postLater(server.port(), "/getUserData.ashx", "guess"));
    // Three of the four store workers are now held, so the answers that follow come while the
    // store is truly stuck.
    gated->waitUntilWaiting(3);
    for (int i = 0; i < 3; ++i) {
        HttpReply reply = chat.post("/HandlerGetCH.ashx", "4");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "0|");
    }
    HttpTestClient another(server.port());  // a new connection is accepted and served too
    EXPECT_EQ(another.post("/HandlerGetCH.ashx", "4").body, "0|");
    // A wait of zero seconds only polls: timeout means the reply is still outstanding, so the chat
    // answers did not come from the gate letting calls through.
    for (auto& reply : held) {
        EXPECT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    }
    gated->open();
    for (auto& reply : held) EXPECT_EQ(reply.get().status, 403);
}

TEST_P(StoreWorkers, AnExpiredChatListIsRebuiltByOneRequestWhileTheOthersGetTheOldOne) {
    RunningServer server(*service, HttpSettings{});
    HttpTestClient chat(server.port());
    ASSERT_EQ(chat.post("/HandlerGetCH.ashx", "4").body, "0|");
    // A second service over the inner store, past the gate, adds the message without the first one
    // noticing, so the served list and the stored one now differ.
    Service otherInstance(*inner, clock, tokens, hasher);
    otherInstance.handle(net::Endpoint::ChatPost, "4|Lan|Hello", "192.0.2.1");
    ASSERT_EQ(chat.post("/HandlerGetCH.ashx", "4").body, "0|");  // still fresh here
    clock.advance(1);
    gated->close();
    std::future<HttpReply> rebuilding = postLater(server.port(), "/HandlerGetCH.ashx", "4");
    // The rebuilding request must be at the gate before the next one is sent, or that one could
    // become the rebuilder and block on the closed gate.
    gated->waitUntilWaiting(1);
    EXPECT_EQ(chat.post("/HandlerGetCH.ashx", "4").body, "0|");  // the one just expired, at once
    gated->open();
    // rfind with position 0 tests for a prefix; what follows the message text is left unchecked.
    EXPECT_EQ(rebuilding.get().body.rfind("1|Lan|Hello|", 0), 0u);
    EXPECT_EQ(chat.post("/HandlerGetCH.ashx", "4").body.rfind("1|Lan|Hello|", 0), 0u);
}

TEST_P(StoreWorkers, AFullStorePoolTurnsRequestsAwayAtOnceWithRetryAfter) {
    HttpSettings settings;
    settings.storeThreads = 1;
    // The limit counts the request on the worker as well as those behind it: one running and one
    // queued make 2, so the third is refused.
    settings.storeQueue = 2;
    RunningServer server(*service, settings);
    gated->close();
    std::vector<std::future<HttpReply>> held;
    held.push_back(postLater(server.port(), "/getUserData.ashx", "guess"));
    gated->waitUntilWaiting(1);  // one on the worker...
    held.push_back(postLater(server.port(), "/getUserData.ashx", "guess"));
    while (server.server().metrics().storeQueued.load() < 2) std::this_thread::yield();  // ...one queued

    HttpTestClient client(server.port());
    HttpReply refused = client.post("/setUserNote.ashx", "x|||||||||1-1-2020");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.headers["Retry-After"], "1");
    EXPECT_EQ(refused.body, "");
    EXPECT_TRUE(refused.keepAlive);
    // The same connection is used again after the refusal, and the metrics are answered with the
    // pool full. The newline in the searched text keeps a count such as 12 from matching.
    EXPECT_NE(client.send(http::verb::get, "/metrics", "").body.find("ninemoons_pool_refusals_total 1\n"),
              std::string::npos);

    gated->open();
    for (auto& reply : held) EXPECT_EQ(reply.get().status, 403);
    EXPECT_EQ(client.post("/getUserData.ashx", "guess").status, 403);  // room again
}

TEST_P(StoreWorkers, ADayWaitingForItsCommitHoldsNoStoreWorkerAndIsAnsweredOnceWritten) {
    HttpSettings settings;
    settings.storeThreads = 1;  // a day that held its worker would hold up everything
    RunningServer server(*service, settings);
    const std::string address = "127.0.0.1";
    // The account, sign-in and backup header go straight to the service, so the server's pool sees
    // only the requests under test.
    service->handle(net::Endpoint::AccountCreation, net::accountCreationBody("lan@example.org", "Lan", "pw"), address);
    auto signIn = net::parseSignInReply(
        service->handle(net::Endpoint::SignIn, net::signInBody("lan@example.org", "pw"), address).body);
    const std::vector<std::string> keys = consecutiveDayKeys(2);
    const std::string dataId =
        service->handle(net::Endpoint::BackupHeader, net::backupHeaderBody(signIn.userId, keys[0] + "," + keys[1] + ","),
                        address)
            .body;

    // Unlike close(), this holds only the writing of days, so other store calls still go through.
    gated->holdDays();
    std::future<HttpReply> day = postLater(server.port(), "/setUserNote.ashx",
                                           net::dayBackupBody(dataId, "true|a|b|1|2|c|note|3|", keys[0]));
    // The day has to be held before the other request is sent; otherwise that one might simply be
    // served first and prove nothing about the worker.
    gated->waitUntilDaysHeld(1);
    // Queued for its commit, it still counts against the store's queue.
    EXPECT_EQ(server.server().metrics().storeQueued.load(), 1);
    // With a single store worker, this reply can arrive only if the held day has given the worker
    // back.
    std::future<HttpReply> other = postLater(server.port(), "/getUserData.ashx", net::restoreHeaderBody(signIn.userId));
    ASSERT_EQ(other.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(other.get().status, 200);
    EXPECT_EQ(day.wait_for(std::chrono::seconds(0)), std::future_status::timeout);  // no "Done" before its commit

    gated->releaseDays();
    HttpReply stored = day.get();
    EXPECT_EQ(stored.status, 200);
    EXPECT_EQ(stored.body, net::kDayStored);
    HttpTestClient client(server.port());
    HttpReply unlisted = client.post("/setUserNote.ashx", net::dayBackupBody(dataId, "true|a|b|1|2|c|note|3|", "1-1-1999"));
    EXPECT_EQ(unlisted.status, 400);  // the outcome of the write, not only its commit, comes back
    EXPECT_EQ(server.server().metrics().storeQueued.load(), 0);
}

TEST_P(StoreWorkers, DrainingAnswersTheRequestsUnderWayAndTakesNoNewOnes) {
    auto server = std::make_unique<RunningServer>(*service, HttpSettings{});
    unsigned short port = server->port();
    HttpTestClient idle(port);  // an idle keep-alive connection does not hold the drain
    ASSERT_EQ(idle.post("/HandlerGetCH.ashx", "4").status, 200);
    gated->close();
    std::future<HttpReply> underWay = postLater(port, "/getUserData.ashx", "guess");
    // Makes sure the request has reached the store before the drain starts, so it counts as under
    // way and not as new.
    gated->waitUntilWaiting(1);
    server->server().drain();
    // The listening socket closes; the request under way still gets its reply.
    for (;;) {
        // Keeps connecting until an attempt throws, because the port may still accept for a moment
        // after drain() returns.
        try {
            HttpTestClient late(port);
            std::this_thread::yield();
        } catch (const std::exception&) {
            break;
        }
    }
    gated->open();
    HttpReply reply = underWay.get();
    EXPECT_EQ(reply.status, 403);
    // The reply sent during a drain also ends its connection, so the client does not send another
    // request on it.
    EXPECT_FALSE(reply.keepAlive);
    server->join();  // run() returns once nothing is under way
}

TEST_P(StoreWorkers, HealthSaysWhetherTheStoreAnswers) {
    RunningServer server(*service, HttpSettings{});
    HttpTestClient client(server.port());
    HttpReply healthy = client.send(http::verb::get, "/healthz", "");
    EXPECT_EQ(healthy.status, 200);
    EXPECT_EQ(healthy.body, "ok");
    // A broken store fails its calls where a closed gate would leave them waiting, so the health
    // check gets an answer to report.
    gated->setBroken(true);
    HttpReply sick = client.send(http::verb::get, "/healthz", "");
    EXPECT_EQ(sick.status, 503);
    EXPECT_EQ(sick.body, "");
    EXPECT_EQ(client.post("/healthz", "").status, 405);
}

TEST_P(StoreWorkers, MetricsCountRequestsByEndpointAndStatus) {
    RunningServer server(*service, HttpSettings{});
    HttpTestClient client(server.port());
    client.post("/HandlerGetCH.ashx", "4");
    client.post("/HandlerGetCH.ashx", "4");
    client.post("/getUserData.ashx", "guess");
    client.post("/getUserExtra.ashx", "guess");  // our own endpoints have rows of their own
    // An unknown path is counted under the shared label "other", so made-up paths add no rows of
    // their own.
    client.post("/nope", "");
    std::string text = client.send(http::verb::get, "/metrics", "").body;
    for (const char* line :
         {"ninemoons_requests_total{endpoint=\"HandlerGetCH.ashx\",status=\"200\"} 2\n",
          "ninemoons_requests_total{endpoint=\"getUserData.ashx\",status=\"403\"} 1\n",
          "ninemoons_requests_total{endpoint=\"getUserExtra.ashx\",status=\"403\"} 1\n",
          "ninemoons_requests_total{endpoint=\"other\",status=\"404\"} 1\n",
          "ninemoons_request_seconds_count{endpoint=\"HandlerGetCH.ashx\"} 2\n",
          "# TYPE ninemoons_request_seconds histogram\n", "ninemoons_store_pool_depth 0\n",
          "ninemoons_rate_limit_refusals_total 0\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
    // Histogram buckets are cumulative, so the +Inf bucket must equal the count of 2 checked
    // above.
    EXPECT_NE(text.find("ninemoons_request_seconds_bucket{endpoint=\"HandlerGetCH.ashx\",le=\"+Inf\"} 2\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StoreWorkers, ::testing::Values(Backend::Sqlite));
// Where this backend is not available, SetUp skips these tests and they do not fail.
INSTANTIATE_TEST_SUITE_P(Postgres, StoreWorkers, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
