#include "toolkit/HttpClient.h"

#include <curl/curl.h>

#include <map>

#include "toolkit/Director.h"

namespace tk {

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
    ~Request() {
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

std::size_t appendReply(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// curl's global set-up is not thread-safe and must happen once.
void ensureCurl() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

}  // namespace

HttpClient::HttpClient(Director& director, Options options) : m_director(director), m_options(options) {
    ensureCurl();
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, m_options.maxPerHost);
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, m_options.maxTotal);
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, m_options.maxTotal);
    m_multi = multi;
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    if (m_worker.joinable()) m_worker.join();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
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
    // The worker starts with the first request: an app that never goes
    // online never pays for a thread.
    if (!m_worker.joinable()) m_worker = std::thread([this] { run(); });
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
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

void HttpClient::run() {
    CURLM* multi = static_cast<CURLM*>(m_multi);
    std::map<CURL*, std::unique_ptr<Request>> running;
    for (;;) {
        std::deque<std::unique_ptr<Request>> fresh;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) break;
            fresh.swap(m_incoming);
        }
        for (auto& r : fresh) {
            CURL* easy = curl_easy_init();
            if (!easy) {
                deliver(std::move(r), {});
                continue;
            }
            r->easy = easy;
            // No content type, and no "Expect: 100-continue" round trip before
            // a large body: the body is the request.
            r->headers = curl_slist_append(nullptr, "Content-Type:");
            r->headers = curl_slist_append(r->headers, "Expect:");
            curl_easy_setopt(easy, CURLOPT_URL, r->url.c_str());
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r->body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->body.size()));
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r->headers);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendReply);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r->reply);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, m_options.connectTimeoutMs);
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, m_options.totalTimeoutMs);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, m_options.verifyTls ? 1L : 0L);
            curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, m_options.verifyTls ? 2L : 0L);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            // Only web addresses: a stored base address can never make the
            // client read a file or speak another protocol.
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_PRIVATE, r.get());
            // Waits for a connection of the per-host cap rather than failing.
            curl_easy_setopt(easy, CURLOPT_PIPEWAIT, 0L);
            if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
                deliver(std::move(r), {});
                continue;
            }
            running.emplace(easy, std::move(r));
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi, easy);
            auto it = running.find(easy);
            if (it == running.end()) continue;
            std::unique_ptr<Request> r = std::move(it->second);
            running.erase(it);
            std::string reply = result == CURLE_OK ? std::move(r->reply) : std::string();
            deliver(std::move(r), std::move(reply));
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [easy, r] : running) curl_multi_remove_handle(multi, easy);
    running.clear();
    // Requests never started and transfers cut short are never answered;
    // nobody waits for them any more.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_incoming.clear();
}

}  // namespace tk
