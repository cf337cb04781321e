#pragma once
// HttpClient: the app's asynchronous HTTP client. Requests are POSTs whose
// body is the given bytes (the client adds no content type and no other
// header of its own); each reply reaches its handler on the UI thread, one
// at a time, through the UI thread's task queue (the poster it is given).
//
//   nm::Transfer t = ctx.http().post(url, body, "POST test1",
//                                        [this](const nm::HttpReply& r) { callback(r.body); });
//
// Ownership: a request with a handler belongs to the Transfer that post()
// returns. Dropping the Transfer (or calling cancel()) ends the request: it
// leaves the network (a transfer under way is cut), and its handler never
// runs, even when its reply is already waiting for the UI thread. A screen
// keeps the transfers it started and drops them when it is left. A request
// without a handler is sent all the same and its reply read and dropped.
//
// Replies: the body and the HTTP status; a failed transfer (no connection,
// refused, no such host, timed out, cut, garbled, a TLS certificate that
// does not verify) has status 0 and an empty body.
//
// Time-outs count from the moment a request is handed to the network, never
// from when it was queued: a connect time-out, and a stall limit (a transfer
// whose speed stays under a byte a second for that long has failed; libcurl
// averages the speed over up to five seconds, so a stall shows a few seconds
// late) instead of one limit on the whole exchange, so that a slow but
// living reply is waited for. At most
// `maxInFlight` requests are on the network at once, on kept-alive
// connections; later ones wait in the client, in order, with no clock
// running on them.
//
// Threading: post(), setOptions(), pending() and Transfer on the UI thread;
// handlers run on it. delivered() and waitForDelivery() from any thread.
//
// The transport is libcurl, driven by one worker thread (started by the
// first request) through one multi handle; libcurl is loaded by the worker
// at the first request, not linked (start-up and memory pay nothing for it
// until then); without it every transfer fails. Everything libcurl-specific
// lives in the functions named curl... in desktop/CurlHttpClient.cpp; the
// browser's fetch in web/FetchHttpClient.cpp.
//
// Tests put an interceptor in the network's place: every request then goes
// to it instead, with a way to answer it that takes the same road as a real
// reply (the task queue, the cancel check, the pending count):
//
//   http.setInterceptor([&](nm::HttpClient::Exchange e) { held.push_back(std::move(e)); });
//   ... held[0].answer({200, "Done"});  drive.frame();   // the handler runs now
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace nm {

struct HttpReply {
    long status = 0;  // the HTTP status; 0 when the transfer failed
    std::string body;
    bool failed() const { return status == 0; }
};

// The one owner of a request (see above). Move-only; an empty Transfer owns
// nothing.
class Transfer {
public:
    struct Ticket;
    Transfer() = default;
    explicit Transfer(std::shared_ptr<Ticket> ticket) : m_ticket(std::move(ticket)) {}
    Transfer(Transfer&&) noexcept = default;
    Transfer& operator=(Transfer&& other) noexcept {
        if (this != &other) {
            cancel();
            m_ticket = std::move(other.m_ticket);
        }
        return *this;
    }
    ~Transfer() { cancel(); }

    // Ends the request now; its handler will not run. Nothing once answered.
    void cancel();
    // True until the handler has run or the request was cancelled.
    bool active() const;

private:
    std::shared_ptr<Ticket> m_ticket;
};

class HttpClient {
public:
    struct Options {
        long connectTimeoutMs = 10000;
        long stallSeconds = 30;  // whole seconds: libcurl's low-speed window
        int maxInFlight = 8;
        bool verifyTls = true;
    };
    using Handler = std::function<void(const HttpReply& reply)>;

    // A request as an interceptor sees it. `answer` hands the reply over as
    // the network would ({0, ""} for a failed transfer); only the first call
    // counts. Call it on the UI thread, while the client lives.
    struct Exchange {
        std::string url;
        std::string body;
        std::string tag;
        std::function<void(HttpReply reply)> answer;
    };
    using Interceptor = std::function<void(Exchange)>;

    // Hands a task to the UI thread, from any thread (a director's
    // runOnUiThread); replies reach their handlers through it.
    using UiPoster = std::function<void(std::function<void()> task)>;

    HttpClient(UiPoster toUiThread, Options options);
    explicit HttpClient(UiPoster toUiThread) : HttpClient(std::move(toUiThread), Options{}) {}
    // Stops the worker; transfers still running are cut and their replies
    // never delivered.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Sends `body` to `url`; the handler is told the reply on the UI thread
    // while the returned Transfer lives.
    [[nodiscard]] Transfer post(std::string url, std::string body, std::string tag, Handler handler);
    // Sends `body` to `url` and drops the reply.
    void post(std::string url, std::string body, std::string tag = {});

    // Time-outs and the in-flight cap for requests posted from now on.
    void setOptions(const Options& options) { m_options = options; }
    const Options& options() const { return m_options; }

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
    friend class Transfer;
    struct Curl;
    struct Request;
    struct Link;
    std::shared_ptr<Transfer::Ticket> submit(std::string url, std::string body, std::string tag, Handler handler);
    // The host's part of submit(): hands a request to its transport.
    void enqueue(std::unique_ptr<Request> request);
    void deliver(std::unique_ptr<Request> request, HttpReply reply);
    void wakeWorker();
    void run();
    void failAll();
    // libcurl
    static const Curl* curlLibrary();
    bool curlStart();
    bool curlAdd(Request& request);
    void curlRemove(Request& request);
    void curlFinished(std::deque<std::unique_ptr<Request>>& running);

    UiPoster m_toUiThread;
    Options m_options;
    // Set by the worker once libcurl is loaded: m_curl first, then the
    // CURLM* (which post(), a cancel and the destructor wake it through).
    const Curl* m_curl = nullptr;
    std::atomic<void*> m_multi{nullptr};
    std::mutex m_mutex;
    std::condition_variable m_incomingChanged;  // only while libcurl is missing
    std::deque<std::unique_ptr<Request>> m_incoming;
    bool m_stopping = false;
    // How a cancelled Transfer wakes the worker; outlives the client in the
    // transfers that still point at it.
    std::shared_ptr<Link> m_link;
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

}  // namespace nm
