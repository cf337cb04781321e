// The HTTP client against a small server of the test's own on loopback:
// bodies travel as bytes, replies arrive on the UI thread only, failures are
// empty replies, a left screen's reply is dropped, and a burst of requests
// keeps to the per-host cap.
#include "toolkit/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/Runtime.h"
#include "toolkit/TestDriver.h"

namespace {

using namespace std::chrono_literals;

// Answers every POST with "got:" and its body, after `delay`, keeping
// connections alive; remembers each request's header block and the most
// connections it ever had open at once.
class LoopbackServer {
public:
    // The address is zeroed, so the port asked for is 0 and the system picks a free one, which
    // getsockname reads back. The acceptor thread starts last, because it uses the listening
    // socket at once.
    explicit LoopbackServer(std::chrono::milliseconds delay = 0ms) : m_delay(delay) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listen, 64);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    // The shutdown wakes the acceptor out of its blocking accept. It is joined before the
    // connection threads because it is the one that adds to their list. Those threads end when the
    // client closes its side, so the tests declare the server before the driver, which is then
    // destroyed first.
    ~LoopbackServer() {
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_acceptor.join();
        for (auto& t : m_connections) t.join();
    }
    std::string url(const std::string& path = "x") const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path; }
    int mostOpenAtOnce() const { return m_most; }
    // Returns a copy made under the lock, since connection threads may be adding to the list at
    // that moment.
    std::vector<std::string> headers() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_headers;
    }

private:
    void acceptLoop() {
        while (!m_stop) {
            int fd = accept(m_listen, nullptr, nullptr);
            // A negative descriptor is what accept returns once the listening socket has been shut
            // down.
            if (fd < 0) return;
            m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }
    // Serves one connection until the peer closes it or a write fails. The loop first tries to
    // take a whole request out of the bytes it holds, and reads more only when there is none.
    void serve(int fd) {
        int open = ++m_open;
        int most = m_most.load();
        // Raises the maximum without a lock. A failed exchange reloads the stored value, so the
        // loop ends as soon as another thread has recorded as many or more.
        while (open > most && !m_most.compare_exchange_weak(most, open)) {}
        std::string in;
        char buf[4096];
        for (;;) {
            std::size_t head = in.find("\r\n\r\n");
            if (head != std::string::npos) {
                std::string headers = in.substr(0, head);
                // A request without the header is taken as having no body.
                std::size_t length = 0;
                if (auto at = headers.find("Content-Length: "); at != std::string::npos)
                    length = std::stoul(headers.substr(at + 16));
                // The four are the blank line's bytes. A body may come in several reads, so a
                // request that is still short goes back for more.
                if (in.size() >= head + 4 + length) {
                    std::string body = in.substr(head + 4, length);
                    // Only this request is removed; bytes after it belong to the next one on the
                    // same connection.
                    in.erase(0, head + 4 + length);
                    {
                        // The lock is released before the delay, so slow answers do not hold up
                        // the other connections or a test reading the headers.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_headers.push_back(headers);
                    }
                    std::this_thread::sleep_for(m_delay);
                    std::string reply = "got:" + body;
                    // The length tells the client where the reply ends, which is what allows the
                    // connection to stay open for another request.
                    std::string out = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n" + reply;
                    if (write(fd, out.data(), out.size()) < 0) break;
                    continue;
                }
            }
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            in.append(buf, std::size_t(n));
        }
        --m_open;
        close(fd);
    }

    std::chrono::milliseconds m_delay;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_open{0}, m_most{0};
    // Guards the header list, which every connection thread writes and the test thread reads.
    std::mutex m_mutex;
    std::vector<std::string> m_headers;
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

// Frames until every reply has been handled, in real time (at most 10 s).
void settle(tk::TestDriver& drive) {
    auto end = std::chrono::steady_clock::now() + 10s;
    // Replies are handled by frames, so waiting alone would never bring the pending count to zero.
    // On a timeout the function simply returns, and the caller's expectations fail.
    while (drive.runtime().http().pending() > 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(2ms);
        drive.frame();
    }
}

TEST(HttpClient, ABodyTravelsAsItsBytesAndTheReplyArrivesOnTheUiThreadOnly) {
    LoopbackServer server;
    tk::TestDriver drive(960, 640);
    // Commas, a bar, multi-byte letters and a control byte would show any escaping or re-encoding
    // on the way.
    const std::string body = std::string("4,lan@example.com,Lan,p|a,ss ") + "Thứ Hai \x01" + std::string(3000, 'x');
    std::string reply;
    bool answered = false;
    // The empty owner ties the reply to nothing, so it is delivered whatever else has gone.
    drive.runtime().http().post(server.url("Adduser.ashx"), body, "POST test1", {}, [&](const std::string& r) {
        reply = r;
        answered = true;
    });
    // Nothing arrives between frames, even once the server has answered.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (server.headers().empty() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    // The server has recorded the request by now, but no frame has run since the post.
    EXPECT_FALSE(answered);
    settle(drive);
    EXPECT_TRUE(answered);
    EXPECT_EQ(reply, "got:" + body);
    ASSERT_EQ(server.headers().size(), 1u);
    const std::string headers = server.headers()[0];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(headers.rfind("POST /Adduser.ashx HTTP/1.1", 0), 0u) << headers;
    EXPECT_EQ(headers.find("Content-Type"), std::string::npos) << headers;  // the client adds none
    // The server waits silently for the whole body, so a client asking for permission to send it
    // would get no answer.
    EXPECT_EQ(headers.find("Expect"), std::string::npos) << headers;
}

TEST(HttpClient, AFailedTransferIsAnEmptyReply) {
    int closedPort = 0;
    {
        LoopbackServer gone;  // a port that was just free, and is closed again
        closedPort = std::stoi(gone.url().substr(17));
    }
    tk::TestDriver drive(960, 640);
    std::vector<std::string> replies;
    auto keep = [&](const std::string& r) { replies.push_back(r); };
    // A refused connection, a scheme that is not allowed and a malformed address must each still
    // call back once, with an empty string.
    drive.runtime().http().post("http://127.0.0.1:" + std::to_string(closedPort) + "/x", "4", {}, {}, keep);
    drive.runtime().http().post("file:///etc/passwd", "4", {}, {}, keep);  // only web addresses
    drive.runtime().http().post("not a url", "4", {}, {}, keep);
    settle(drive);
    EXPECT_EQ(replies, (std::vector<std::string>{"", "", ""}));
}

TEST(HttpClient, TheReplyOfAnOwnerThatHasGoneIsDropped) {
    LoopbackServer server(50ms);
    tk::TestDriver drive(960, 640);
    auto screen = std::make_shared<int>(0);
    int heard = 0;
    // The owner is passed once as a shared and once as a weak pointer. Neither may keep the screen
    // alive: if the client held a strong reference, the reset below would not end it and the reply
    // would be heard.
    drive.runtime().http().post(server.url(), "a", {}, screen, [&](const std::string&) { ++heard; });
    drive.runtime().http().post(server.url(), "b", {}, std::weak_ptr<int>(screen), [&](const std::string&) { ++heard; });
    screen.reset();  // the screen is left before its replies come
    settle(drive);
    EXPECT_EQ(heard, 0);
    // Dropped replies must leave the pending count too, or waiting for it to reach zero would
    // never finish.
    EXPECT_EQ(drive.runtime().http().pending(), 0);
}

TEST(HttpClient, ABurstKeepsToTheCapPerHostAndEveryRequestIsAnswered) {
    // The delay keeps each connection busy for a while, so the burst really overlaps and presses
    // against the cap.
    LoopbackServer server(20ms);
    tk::TestDriver drive(960, 640);
    std::vector<std::string> replies;
    for (int i = 0; i < 60; ++i)
        drive.runtime().http().post(server.url("setUserNote.ashx"), std::to_string(i), {}, {},
                                    [&](const std::string& r) { replies.push_back(r); });
    settle(drive);
    ASSERT_EQ(replies.size(), 60u);
    // Replies may come in any order. Sorted, equal ones would be neighbours; sixty replies with no
    // two alike, to sixty different bodies, mean that each request was answered once.
    std::sort(replies.begin(), replies.end());
    EXPECT_TRUE(std::adjacent_find(replies.begin(), replies.end()) == replies.end());
    EXPECT_LE(server.mostOpenAtOnce(), tk::HttpClient::Options{}.maxPerHost);
    EXPECT_GE(server.mostOpenAtOnce(), 1);
}

}  // namespace

namespace {

TEST(HttpClient, AnInterceptedRequestIsAnsweredAlongTheRoadOfARealReply) {
    tk::TestDriver drive(960, 640);
    tk::HttpClient& http = drive.runtime().http();
    std::vector<tk::HttpClient::Exchange> held;
    // The exchanges are kept unanswered, so the test decides when and in what order the replies
    // come.
    http.setInterceptor([&](tk::HttpClient::Exchange e) { held.push_back(std::move(e)); });
    auto screen = std::make_shared<int>(0);
    auto left = std::make_shared<int>(0);
    std::vector<std::string> heard;
    http.post("http://service/a", "body a", "POST test1", screen, [&](const std::string& r) { heard.push_back(r); });
    http.post("http://service/b", "body b", {}, left, [&](const std::string& r) { heard.push_back("left:" + r); });
    // Both are here already, so the interceptor was called within post itself, with no frame run.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].url, "http://service/a");
    EXPECT_EQ(held[0].body, "body a");
    EXPECT_EQ(held[0].tag, "POST test1");

    // The second owner goes before its answer is given, so that reply has to be dropped when the
    // frame hands it over.
    left.reset();
    held[0].answer("Done");
    held[0].answer("twice");  // only the first answer counts
    held[1].answer("");
    EXPECT_TRUE(heard.empty());  // replies wait for the UI thread's next frame
    EXPECT_EQ(http.pending(), 2);
    drive.frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"Done"}));
    EXPECT_EQ(http.pending(), 0);
    // The reply dropped for its missing owner counts as delivered, while the repeated answer adds
    // nothing.
    EXPECT_EQ(http.delivered(), 2);
}

// A scripted run against a real service: replies, and the requests they
// lead to, are handled without the manual clock moving, and a timer's
// request is answered at the moment of the clock it was sent.
TEST(TestDriver, WaitsInRealTimeForRepliesAndTheRequestsTheyLeadTo) {
    LoopbackServer server(20ms);
    tk::TestDriver drive(960, 640);
    tk::HttpClient& http = drive.runtime().http();
    std::vector<std::string> replies;
    http.post(server.url(), "first", {}, {}, [&](const std::string& r) {
        replies.push_back(r);
        // Sent while the first reply is being handled, so the wait must look at the pending
        // requests again after each reply instead of stopping at the first.
        http.post(server.url(), "second", {}, {}, [&](const std::string& again) { replies.push_back(again); });
    });
    const double before = drive.now();
    EXPECT_TRUE(drive.awaitReplies(10));
    EXPECT_EQ(replies, (std::vector<std::string>{"got:first", "got:second"}));
    // Compared exactly: waiting may use real time but must not move the manual clock at all.
    EXPECT_EQ(drive.now(), before);

    auto timerOwner = tk::Node::create();
    drive.run(tk::Scene::create());
    drive.director().runningScene()->addChild(timerOwner);
    // A negative start makes a reply that never came fail the lower bound further down.
    double answeredAt = -1;
    timerOwner->schedule([&](float) {
        // The timer stops itself, so it sends one request; otherwise it could fire again around
        // one second and overwrite the time.
        timerOwner->unschedule("poll");
        http.post(server.url(), "poll", {}, {}, [&](const std::string&) { answeredAt = drive.now(); });
    }, 0.5f, "poll");
    const double start = drive.now();
    drive.advanceWithReplies(1);
    EXPECT_NEAR(drive.now() - start, 1, 0.021);
    // The small allowance is for rounding in the summed frame times. The upper bound then shows
    // that the clock stood still while the server took its 20 ms to answer.
    EXPECT_GE(answeredAt - start, 0.5 - 1e-6);
    EXPECT_LT(answeredAt - start, 0.5 + 0.021);  // in the frame the timer sent it
    EXPECT_EQ(http.pending(), 0);
}

}  // namespace
