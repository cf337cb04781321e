#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>

#include "platform/HttpRequest.h"
#include "platform/desktop/LateLibrary.h"

namespace nm {

// The functions of libcurl the client uses, looked up once it is loaded.
// The library is not linked: it brings some thirty libraries (TLS, LDAP,
// Kerberos, SSH...) whose loading costs every start about ten milliseconds
// and a few megabytes, for a network most starts never use. The worker
// loads it when the first request comes and keeps it.
struct HttpClient::Curl {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_setopt) multiSetopt = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAdd = nullptr;
    decltype(&curl_multi_remove_handle) multiRemove = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;

    bool load() {
        void* library = loadFirstLibrary({"libcurl.so.4", "libcurl.so"});
        if (!library) return false;
        bool found = true;
        auto find = [&](auto& fn, const char* name) { found = findFunction(library, fn, name) && found; };
        find(globalInit, "curl_global_init");
        find(multiInit, "curl_multi_init");
        find(multiSetopt, "curl_multi_setopt");
        find(multiWakeup, "curl_multi_wakeup");
        find(multiCleanup, "curl_multi_cleanup");
        find(multiAdd, "curl_multi_add_handle");
        find(multiRemove, "curl_multi_remove_handle");
        find(multiPerform, "curl_multi_perform");
        find(multiInfoRead, "curl_multi_info_read");
        find(multiPoll, "curl_multi_poll");
        find(easyInit, "curl_easy_init");
        find(easySetopt, "curl_easy_setopt");
        find(easyGetinfo, "curl_easy_getinfo");
        find(easyCleanup, "curl_easy_cleanup");
        find(slistAppend, "curl_slist_append");
        find(slistFreeAll, "curl_slist_free_all");
        // Left loaded: handles made by it may live until the client goes.
        return found;
    }
};

HttpClient::Request::~Request() {
    if (easy) curl->easyCleanup(easy);
    if (headers) curl->slistFreeAll(headers);
}

void Transfer::cancel() {
    if (!m_ticket) return;
    std::shared_ptr<Ticket> ticket = std::move(m_ticket);
    m_ticket.reset();
    if (ticket->answered || ticket->cancelled.exchange(true)) return;
    std::lock_guard<std::mutex> lock(ticket->link->mutex);
    if (ticket->link->client) ticket->link->client->wakeWorker();
}

namespace {

std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(m_link->mutex);
        m_link->client = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_incomingChanged.notify_all();
    wakeWorker();
    if (m_worker.joinable()) m_worker.join();
    if (void* multi = m_multi.load()) m_curl->multiCleanup(static_cast<CURLM*>(multi));
}

void HttpClient::wakeWorker() {
    // Before the worker has its multi handle it has not looked at the
    // requests yet, and will.
    if (void* multi = m_multi.load()) m_curl->multiWakeup(static_cast<CURLM*>(multi));
}

void HttpClient::enqueue(std::unique_ptr<Request> r) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.push_back(std::move(r));
    }
    m_incomingChanged.notify_all();
    // The worker starts with the first request: an app that never goes
    // online never pays for a thread, nor for libcurl.
    if (!m_worker.joinable()) m_worker = std::thread([this] { run(); });
    wakeWorker();
}

void HttpClient::waitForDelivery(long seen, std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock<std::mutex> lock(m_deliveryMutex);
    m_deliveryChanged.wait_until(lock, deadline, [&] { return m_delivered > seen; });
}

void HttpClient::failAll() {
    // Without libcurl every transfer fails, as one without a network does.
    for (;;) {
        std::deque<std::unique_ptr<Request>> fresh;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_incomingChanged.wait(lock, [&] { return m_stopping || !m_incoming.empty(); });
            if (m_stopping) {
                m_incoming.clear();
                return;
            }
            fresh.swap(m_incoming);
        }
        for (auto& r : fresh) deliver(std::move(r), {});
    }
}

void HttpClient::run() {
    if (!curlStart()) {
        failAll();
        return;
    }
    const Curl& curl = *m_curl;
    CURLM* multi = static_cast<CURLM*>(m_multi.load());
    std::deque<std::unique_ptr<Request>> waiting;  // in order, no clock running
    std::deque<std::unique_ptr<Request>> running;
    auto dropCancelled = [&](std::deque<std::unique_ptr<Request>>& list, bool onNetwork) {
        for (auto it = list.begin(); it != list.end();) {
            if (!(*it)->cancelled()) {
                ++it;
                continue;
            }
            if (onNetwork) curlRemove(**it);
            deliver(std::move(*it), {});
            it = list.erase(it);
        }
    };
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) break;
            for (auto& r : m_incoming) waiting.push_back(std::move(r));
            m_incoming.clear();
        }
        dropCancelled(waiting, false);
        dropCancelled(running, true);
        while (!waiting.empty() && int(running.size()) < std::max(1, waiting.front()->options.maxInFlight)) {
            std::unique_ptr<Request> r = std::move(waiting.front());
            waiting.pop_front();
            if (!curlAdd(*r)) {
                deliver(std::move(r), {});
                continue;
            }
            running.push_back(std::move(r));
        }
        int stillRunning = 0;
        curl.multiPerform(multi, &stillRunning);
        curlFinished(running);
        curl.multiPoll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& r : running) curlRemove(*r);
    running.clear();
    // Requests never started and transfers cut short are never answered;
    // nobody waits for them any more.
    waiting.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_incoming.clear();
}

// --- libcurl -----------------------------------------------------------------

const HttpClient::Curl* HttpClient::curlLibrary() {
    // Loaded and set up once for the process: curl's global set-up is not
    // thread-safe and must happen once. Null when it cannot be.
    static const std::unique_ptr<Curl> curl = [] {
        auto c = std::make_unique<Curl>();
        if (!c->load() || c->globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.reset();
        return c;
    }();
    return curl.get();
}

bool HttpClient::curlStart() {
    const Curl* curl = curlLibrary();
    CURLM* multi = curl ? curl->multiInit() : nullptr;
    if (!multi) return false;
    // The client keeps its own cap on what is on the network; this only keeps
    // the idle connections it reuses.
    curl->multiSetopt(multi, CURLMOPT_MAXCONNECTS, 16L);
    m_curl = curl;
    m_multi.store(multi);
    return true;
}

bool HttpClient::curlAdd(Request& r) {
    const Curl& curl = *m_curl;
    CURL* easy = curl.easyInit();
    if (!easy) return false;
    r.easy = easy;
    r.curl = &curl;
    // No content type, and no "Expect: 100-continue" round trip before a
    // large body: the body is the request.
    r.headers = curl.slistAppend(nullptr, "Content-Type:");
    r.headers = curl.slistAppend(r.headers, "Expect:");
    curl.easySetopt(easy, CURLOPT_URL, r.url.c_str());
    curl.easySetopt(easy, CURLOPT_POST, 1L);
    curl.easySetopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, r.headers);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, appendReply);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &r.reply);
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, r.options.connectTimeoutMs);
    // Less than a byte a second for the whole window: the peer has stopped.
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easySetopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, r.options.stallSeconds));
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, r.options.verifyTls ? 1L : 0L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, r.options.verifyTls ? 2L : 0L);
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Only web addresses: a stored base address can never make the client
    // read a file or speak another protocol.
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    return curl.multiAdd(static_cast<CURLM*>(m_multi.load()), easy) == CURLM_OK;
}

void HttpClient::curlRemove(Request& r) {
    if (r.easy) m_curl->multiRemove(static_cast<CURLM*>(m_multi.load()), r.easy);
}

void HttpClient::curlFinished(std::deque<std::unique_ptr<Request>>& running) {
    const Curl& curl = *m_curl;
    int queued = 0;
    while (CURLMsg* msg = curl.multiInfoRead(static_cast<CURLM*>(m_multi.load()), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode result = msg->data.result;
        auto it = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r->easy == easy; });
        if (it == running.end()) continue;
        std::unique_ptr<Request> r = std::move(*it);
        running.erase(it);
        curlRemove(*r);
        HttpReply reply;
        long status = 0;
        if (result == CURLE_OK && curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0) {
            reply.status = status;
            reply.body = std::move(r->reply);
        }
        deliver(std::move(r), std::move(reply));
    }
}

}  // namespace nm
