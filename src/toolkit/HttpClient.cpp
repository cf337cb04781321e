#include "toolkit/HttpClient.h"

#include <curl/curl.h>

#include <map>

#include "toolkit/Director.h"
#include "toolkit/LateLibrary.h"

namespace tk {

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
        find(easyCleanup, "curl_easy_cleanup");
        find(slistAppend, "curl_slist_append");
        find(slistFreeAll, "curl_slist_free_all");
        // Left loaded: handles made by it may live until the client goes.
        return found;
    }
};

struct HttpClient::Request {
    std::string url;
    std::string body;
    std::string tag;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    Handler handler;
    std::string reply;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    const Curl* curl = nullptr;  // that made `easy` and `headers`
    ~Request() {
        if (easy) curl->easyCleanup(easy);
        if (headers) curl->slistFreeAll(headers);
    }
};

namespace {

std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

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

HttpClient::HttpClient(Director& director, Options options) : m_director(director), m_options(options) {}

HttpClient::~HttpClient() {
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

void HttpClient::post(std::string url, std::string body, std::string tag, std::weak_ptr<const void> owner,
                      Handler handler) {
    auto r = std::make_unique<Request>();
    r->url = std::move(url);
    r->body = std::move(body);
    r->tag = std::move(tag);
    // An empty weak handle means "no owner", not "an owner that has gone".
    std::weak_ptr<const void> none;
    r->hasOwner = owner.owner_before(none) || none.owner_before(owner);
    r->owner = std::move(owner);
    r->handler = std::move(handler);
    ++*m_pending;
    ++m_sent;
    if (m_interceptor) {
        auto held = std::make_shared<std::unique_ptr<Request>>(std::move(r));
        Exchange exchange{(*held)->url, (*held)->body, (*held)->tag, nullptr};
        exchange.answer = [this, held](std::string reply) {
            if (*held) deliver(std::move(*held), std::move(reply));
        };
        m_interceptor(std::move(exchange));
        return;
    }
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

void HttpClient::deliver(std::unique_ptr<Request> request, std::string reply) {
    // The reply crosses to the UI thread; the request (and its handler) goes
    // with it, so that nothing of a screen is touched on the worker.
    auto shared = std::shared_ptr<Request>(std::move(request));
    shared->reply = std::move(reply);
    m_director.runOnUiThread([pending = m_pending, shared] {
        bool ownerGone = shared->hasOwner && shared->owner.expired();
        if (shared->handler && !ownerGone) shared->handler(shared->reply);
        --*pending;
    });
    {
        std::lock_guard<std::mutex> lock(m_deliveryMutex);
        ++m_delivered;
    }
    m_deliveryChanged.notify_all();
}

long HttpClient::delivered() const {
    std::lock_guard<std::mutex> lock(m_deliveryMutex);
    return m_delivered;
}

void HttpClient::waitForDelivery(long seen, std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock<std::mutex> lock(m_deliveryMutex);
    m_deliveryChanged.wait_until(lock, deadline, [&] { return m_delivered > seen; });
}

bool HttpClient::startCurl() {
    const Curl* curl = curlLibrary();
    CURLM* multi = curl ? curl->multiInit() : nullptr;
    if (!multi) return false;
    curl->multiSetopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, m_options.maxPerHost);
    curl->multiSetopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, m_options.maxTotal);
    curl->multiSetopt(multi, CURLMOPT_MAXCONNECTS, m_options.maxTotal);
    m_curl = curl;
    m_multi.store(multi);
    return true;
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
    if (!startCurl()) {
        failAll();
        return;
    }
    const Curl& curl = *m_curl;
    CURLM* multi = static_cast<CURLM*>(m_multi.load());
    std::map<CURL*, std::unique_ptr<Request>> running;
    for (;;) {
        std::deque<std::unique_ptr<Request>> fresh;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) break;
            fresh.swap(m_incoming);
        }
        for (auto& r : fresh) {
            CURL* easy = curl.easyInit();
            if (!easy) {
                deliver(std::move(r), {});
                continue;
            }
            r->easy = easy;
            r->curl = &curl;
            // No content type, and no "Expect: 100-continue" round trip before
            // a large body: the body is the request.
            r->headers = curl.slistAppend(nullptr, "Content-Type:");
            r->headers = curl.slistAppend(r->headers, "Expect:");
            curl.easySetopt(easy, CURLOPT_URL, r->url.c_str());
            curl.easySetopt(easy, CURLOPT_POST, 1L);
            curl.easySetopt(easy, CURLOPT_POSTFIELDS, r->body.data());
            curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
            curl.easySetopt(easy, CURLOPT_HTTPHEADER, r->headers);
            curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, appendReply);
            curl.easySetopt(easy, CURLOPT_WRITEDATA, &r->reply);
            curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, m_options.connectTimeoutMs);
            curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, m_options.totalTimeoutMs);
            curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, m_options.verifyTls ? 1L : 0L);
            curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, m_options.verifyTls ? 2L : 0L);
            curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
            // Only web addresses: a stored base address can never make the
            // client read a file or speak another protocol.
            curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl.easySetopt(easy, CURLOPT_PRIVATE, r.get());
            // Waits for a connection of the per-host cap rather than failing.
            curl.easySetopt(easy, CURLOPT_PIPEWAIT, 0L);
            if (curl.multiAdd(multi, easy) != CURLM_OK) {
                deliver(std::move(r), {});
                continue;
            }
            running.emplace(easy, std::move(r));
        }

        int stillRunning = 0;
        curl.multiPerform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl.multiInfoRead(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            curl.multiRemove(multi, easy);
            auto it = running.find(easy);
            if (it == running.end()) continue;
            std::unique_ptr<Request> r = std::move(it->second);
            running.erase(it);
            std::string reply = result == CURLE_OK ? std::move(r->reply) : std::string();
            deliver(std::move(r), std::move(reply));
        }
        curl.multiPoll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, r] : running) curl.multiRemove(multi, easy);
    running.clear();
    // Requests never started and transfers cut short are never answered;
    // nobody waits for them any more.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_incoming.clear();
}

}  // namespace tk
