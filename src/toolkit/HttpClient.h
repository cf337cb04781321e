#pragma once
// HttpClient: the app's asynchronous HTTP client, on libcurl. Requests are
// POSTs whose body is the given bytes (the client adds no content type and
// no other header of its own); one worker thread drives them all through
// one curl multi handle, and each reply reaches its handler on the UI
// thread, one at a time, through the director's task queue.
//
//   runtime.http().post(url, body, "POST test1", weak_from_this(),
//                       [this](const std::string& reply) { callback(reply); });
//
// A failed transfer (no connection, refused, timed out, a TLS certificate
// that does not verify) reaches its handler as an empty reply; the HTTP
// status is not looked at. A reply whose owner has gone (a screen that was
// left) is dropped unseen. A request without a handler is sent all the
// same, its reply read and dropped.
//
// Defaults a phone app should have: certificates verified, a connect
// time-out and a total time-out, connections kept and reused, and at most
// a few transfers in flight per host (the rest wait their turn in order),
// so that thousands of requests sent at once do not open thousands of
// sockets.
//
// Threading: post() and pending() on the UI thread; handlers run on it.
// The worker thread (started by the first request) never touches the scene.
// libcurl is loaded by the worker at the first request, not linked (start-up
// and memory pay nothing for it until then); without it every transfer
// fails.
//
// Tests put an interceptor in the network's place: every request then goes
// to it instead, with a way to answer it that takes the same road as a real
// reply (the task queue, the owner check, the pending count):
//
//   http.setInterceptor([&](tk::HttpClient::Exchange e) { held.push_back(std::move(e)); });
//   ... held[0].answer("Done");  drive.frame();   // the handler runs now
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tk {

class Director;

class HttpClient {
public:
    struct Options {
        long connectTimeoutMs = 10000;
        long totalTimeoutMs = 60000;
        long maxPerHost = 4;   // transfers in flight to one host
        long maxTotal = 8;     // transfers in flight in all
        bool verifyTls = true;
    };
    using Handler = std::function<void(const std::string& reply)>;

    // A request as an interceptor sees it. `answer` hands the reply over as
    // the network would ("" for a failed transfer); only the first call
    // counts. Call it on the UI thread, while the client lives.
    struct Exchange {
        std::string url;
        std::string body;
        std::string tag;
        std::function<void(std::string reply)> answer;
    };
    using Interceptor = std::function<void(Exchange)>;

    HttpClient(Director& director, Options options);
    explicit HttpClient(Director& director) : HttpClient(director, Options{}) {}
    // Stops the worker; transfers still running are cut and their replies
    // never delivered.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends `body` to `url`. The handler (none: the reply is dropped) is told
    // the reply body on the UI thread, unless `owner` has expired by then.
    void post(std::string url, std::string body, std::string tag, std::weak_ptr<const void> owner,
              Handler handler);
    void post(std::string url, std::string body, std::string tag = {}) {
        post(std::move(url), std::move(body), std::move(tag), {}, nullptr);
    }

    // Requests whose reply has not been handled (or dropped) yet: waiting,
    // in flight, or waiting for the UI thread.
    int pending() const { return m_pending->load(); }
    // Requests sent so far (tests, scripts).
    int sent() const { return m_sent.load(); }

    // Replies handed to the UI thread so far (handled or waiting in the
    // director's queue).
    long delivered() const;
    // Blocks the calling thread until more than `seen` replies have been
    // handed over, or until `deadline`. Lets a scripted run wait in real
    // time for the network without spinning.
    void waitForDelivery(long seen, std::chrono::steady_clock::time_point deadline) const;

    // Every later request goes to `interceptor` instead of the network; an
    // empty one restores the network. Tests only.
    void setInterceptor(Interceptor interceptor) { m_interceptor = std::move(interceptor); }

private:
    struct Curl;
    struct Request;
    static const Curl* curlLibrary();
    bool startCurl();
    void failAll();
    void wakeWorker();
    void run();
    void deliver(std::unique_ptr<Request> request, std::string reply);

    Director& m_director;
    Options m_options;
    // Set by the worker once libcurl is loaded: m_curl first, then the
    // CURLM* (which post() and the destructor wake it through).
    const Curl* m_curl = nullptr;
    std::atomic<void*> m_multi{nullptr};
    std::mutex m_mutex;
    std::condition_variable m_incomingChanged;  // only while libcurl is missing
    std::deque<std::unique_ptr<Request>> m_incoming;
    bool m_stopping = false;
    // Shared with the replies waiting in the director's queue, which may
    // outlive the client at exit.
    std::shared_ptr<std::atomic<int>> m_pending = std::make_shared<std::atomic<int>>(0);
    std::atomic<int> m_sent{0};
    mutable std::mutex m_deliveryMutex;
    mutable std::condition_variable m_deliveryChanged;
    long m_delivered = 0;
    Interceptor m_interceptor;
    std::thread m_worker;
};

}  // namespace tk
