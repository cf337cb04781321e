// HttpClient in the browser: each request is one fetch() POST to its URL
// (the page's own origin serves the service, so no CORS is involved). The
// browser does the transfers, keeps connections and limits them per host;
// there is no worker thread. A finished fetch waits in the page until the
// app's loop collects it (WebFetch.h), so no app code runs from a browser
// callback, which may come while the app is suspended in the middle of a
// frame.
#include <emscripten.h>

#include <map>

#include "toolkit/Director.h"
#include "toolkit/HttpClient.h"
#include "toolkit/web/WebFetch.h"

namespace tk {

// The header's queue for the desktop worker stays empty here.
struct HttpClient::Request {};

namespace {

// A fetch the page runs, and how its reply reaches its client.
struct Fetch {
    const HttpClient* client = nullptr;
    std::function<void(std::string reply)> finish;
};

// Requests in flight by their id, for the loop to finish.
std::map<int, Fetch*>& inFlight() {
    static std::map<int, Fetch*> requests;
    return requests;
}
int g_nextId = 1;

// clang-format off
EM_JS(void, nm_fetch_start, (int id, const char* url, const char* body, int size, int timeoutMs), {
    var queue = Module.nmFetched || (Module.nmFetched = []);
    var bytes = HEAPU8.slice(body, body + size);
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = abort ? setTimeout(function() { abort.abort(); }, timeoutMs) : 0;
    var done = function(reply) {
        clearTimeout(timer);
        queue.push([id, reply]);
    };
    fetch(UTF8ToString(url), {method: 'POST', body: bytes, cache: 'no-store', credentials: 'same-origin',
                              signal: abort ? abort.signal : undefined})
        .then(function(r) { return r.arrayBuffer(); })
        .then(function(a) { done(new Uint8Array(a)); }, function() { done(null); });
});
// The id of the oldest finished fetch, or 0; its reply's size in *size (-1:
// the transfer failed).
EM_JS(int, nm_fetch_peek, (int* size), {
    var queue = Module.nmFetched;
    if (!queue || !queue.length) return 0;
    var reply = queue[0][1];
    HEAP32[size >> 2] = reply ? reply.length : -1;
    return queue[0][0];
});
EM_JS(void, nm_fetch_take, (char* out), {
    var reply = Module.nmFetched.shift()[1];
    if (reply) HEAPU8.set(reply, out);
});
// clang-format on

}  // namespace

void collectFinishedFetches() {
    int size = 0;
    while (int id = nm_fetch_peek(&size)) {
        std::string reply(size > 0 ? std::size_t(size) : 0, '\0');
        nm_fetch_take(reply.data());
        auto it = inFlight().find(id);
        if (it == inFlight().end()) continue;  // its client has gone
        std::unique_ptr<Fetch> request(it->second);
        inFlight().erase(it);
        request->finish(std::move(reply));
    }
}

HttpClient::HttpClient(Director& director, Options options) : m_director(director), m_options(options) {}

HttpClient::~HttpClient() {
    // Fetches still running are forgotten: their replies are never delivered.
    for (auto it = inFlight().begin(); it != inFlight().end();) {
        if (it->second->client == this) {
            delete it->second;
            it = inFlight().erase(it);
        } else {
            ++it;
        }
    }
}

void HttpClient::post(std::string url, std::string body, std::string tag, std::weak_ptr<const void> owner,
                      Handler handler) {
    ++m_sent;
    ++*m_pending;
    // An empty weak handle means "no owner", not "an owner that has gone".
    std::weak_ptr<const void> none;
    bool hasOwner = owner.owner_before(none) || none.owner_before(owner);
    // Delivered as a desktop reply is: through the director's queue, to a
    // handler whose owner still lives.
    auto finish = [this, pending = m_pending, owner = std::move(owner), hasOwner,
                   handler = std::move(handler)](std::string reply) mutable {
        {
            std::lock_guard<std::mutex> lock(m_deliveryMutex);
            ++m_delivered;
        }
        m_director.runOnUiThread([pending, owner, hasOwner, handler = std::move(handler),
                                  reply = std::move(reply)] {
            --*pending;
            if (!handler) return;
            if (hasOwner && owner.expired()) return;
            handler(reply);
        });
    };
    if (m_interceptor) {
        auto answered = std::make_shared<bool>(false);
        m_interceptor(Exchange{std::move(url), std::move(body), std::move(tag),
                               [answered, finish = std::move(finish)](std::string reply) mutable {
                                   if (*answered) return;
                                   *answered = true;
                                   finish(std::move(reply));
                               }});
        return;
    }
    auto request = std::make_unique<Fetch>();
    request->client = this;
    request->finish = std::move(finish);
    int id = g_nextId++;
    inFlight()[id] = request.release();
    nm_fetch_start(id, url.c_str(), body.data(), int(body.size()), int(m_options.totalTimeoutMs));
}

long HttpClient::delivered() const {
    std::lock_guard<std::mutex> lock(m_deliveryMutex);
    return m_delivered;
}

void HttpClient::waitForDelivery(long, std::chrono::steady_clock::time_point) const {
    // Nothing to wait on in the page: replies come between frames of its loop.
}

}  // namespace tk
