// HttpClient in the browser: each request is one fetch() POST to its URL
// (the page's own origin serves the service, so no CORS is involved). The
// browser does the transfers and keeps the connections; there is no worker
// thread. A finished fetch waits in the page until the app's loop collects
// it (WebFetch.h), so no app code runs from a browser callback, which may
// come while the app is suspended in the middle of a frame.
//
// The desktop's rules hold: at most `maxInFlight` fetches at once, later
// requests waiting here in order with no clock running; a dropped Transfer
// aborts its fetch (or takes its request out of the queue) and its handler
// never runs; a failed transfer is status 0 with an empty body. The page
// cannot see when a connection is made, so the stall limit covers the wait
// for the reply's head as well as every gap between the body's pieces, each
// counted from the moment the fetch starts or the last piece came.
#include <emscripten.h>

#include <algorithm>
#include <map>

#include "platform/HttpClient.h"
#include "platform/HttpRequest.h"
#include "platform/web/WebFetch.h"

namespace nm {

// Nothing of the transport is held in a request here: the page keeps its
// fetch by id.
HttpClient::Request::~Request() = default;

namespace {

// A fetch the page runs, by its id: its client, and how its end reaches it.
struct Running {
    HttpClient* client = nullptr;
    std::function<void(HttpReply reply)> finish;
};

std::map<int, Running>& running() {
    static std::map<int, Running> requests;
    return requests;
}
int g_nextId = 1;

// clang-format off
EM_JS(void, nm_fetch_start, (int id, const char* url, const char* body, int size, int stallMs), {
    var queue = Module.nmFetched || (Module.nmFetched = []);
    var aborts = Module.nmFetchAborts || (Module.nmFetchAborts = {});
    var bytes = HEAPU8.slice(body, body + size);
    var abort = new AbortController();
    aborts[id] = abort;
    var timer = 0;
    var arm = function() {
        clearTimeout(timer);
        timer = setTimeout(function() { abort.abort(); }, stallMs);
    };
    var settled = false;
    var done = function(status, reply) {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        delete aborts[id];
        queue.push([id, status, reply]);
    };
    arm();
    fetch(UTF8ToString(url), {method: 'POST', body: bytes, cache: 'no-store', credentials: 'same-origin',
                              signal: abort.signal})
        .then(function(r) {
            arm();
            if (!r.body || !r.body.getReader)
                return r.arrayBuffer().then(function(a) { done(r.status, new Uint8Array(a)); });
            // Piece by piece, so that a reply still coming is waited for and a
            // stopped one is not.
            var reader = r.body.getReader();
            var parts = [];
            var total = 0;
            var next = function() {
                return reader.read().then(function(c) {
                    if (c.done) {
                        var all = new Uint8Array(total);
                        var at = 0;
                        parts.forEach(function(p) { all.set(p, at); at += p.length; });
                        done(r.status, all);
                        return;
                    }
                    parts.push(c.value);
                    total += c.value.length;
                    arm();
                    return next();
                });
            };
            return next();
        })
        .catch(function() { done(0, null); });
});
EM_JS(void, nm_fetch_abort, (int id), {
    var aborts = Module.nmFetchAborts;
    if (aborts && aborts[id]) aborts[id].abort();
});
// The id of the oldest finished fetch, or 0; its status in *status (0: the
// transfer failed) and its reply's size in *size.
EM_JS(int, nm_fetch_peek, (int* status, int* size), {
    var queue = Module.nmFetched;
    if (!queue || !queue.length) return 0;
    var reply = queue[0][2];
    HEAP32[status >> 2] = reply ? queue[0][1] : 0;
    HEAP32[size >> 2] = reply ? reply.length : 0;
    return queue[0][0];
});
EM_JS(void, nm_fetch_take, (char* out), {
    var reply = Module.nmFetched.shift()[2];
    if (reply) HEAPU8.set(reply, out);
});
// clang-format on

int runningFor(const HttpClient* client) {
    return int(std::count_if(running().begin(), running().end(),
                             [client](const auto& entry) { return entry.second.client == client; }));
}

}  // namespace

void Transfer::cancel() {
    if (!m_ticket) return;
    std::shared_ptr<Ticket> ticket = std::move(m_ticket);
    m_ticket.reset();
    if (ticket->answered || ticket->cancelled.exchange(true)) return;
    // A running fetch is aborted: its failure comes back through the page's
    // queue and is delivered (handler skipped) like any other end, so the
    // pending count stays true. A waiting request leaves the queue now.
    if (ticket->fetchId) {
        nm_fetch_abort(ticket->fetchId);
        return;
    }
    if (HttpClient* client = ticket->link->client) client->wakeWorker();
}

void collectFinishedFetches() {
    int status = 0;
    int size = 0;
    while (int id = nm_fetch_peek(&status, &size)) {
        std::string body(std::size_t(size), '\0');
        nm_fetch_take(body.data());
        auto it = running().find(id);
        if (it == running().end()) continue;  // its client has gone
        std::function<void(HttpReply)> finish = std::move(it->second.finish);
        running().erase(it);
        HttpReply reply;
        if (status > 0) {
            reply.status = status;
            reply.body = std::move(body);
        }
        finish(std::move(reply));
    }
}

HttpClient::~HttpClient() {
    m_link->client = nullptr;
    // Fetches still running are aborted and forgotten: their replies are
    // never delivered.
    for (auto it = running().begin(); it != running().end();) {
        if (it->second.client == this) {
            nm_fetch_abort(it->first);
            it = running().erase(it);
        } else {
            ++it;
        }
    }
    m_incoming.clear();
}

void HttpClient::enqueue(std::unique_ptr<Request> r) {
    m_incoming.push_back(std::move(r));
    run();
}

void HttpClient::wakeWorker() {
    // A cancel of a waiting request: it leaves the queue at once.
    for (auto it = m_incoming.begin(); it != m_incoming.end();) {
        if ((*it)->cancelled()) {
            std::unique_ptr<Request> r = std::move(*it);
            it = m_incoming.erase(it);
            deliver(std::move(r), {});
        } else {
            ++it;
        }
    }
}

void HttpClient::run() {
    // Starts waiting requests while there is room on the network; the clock
    // of each starts with its fetch.
    while (!m_incoming.empty() && runningFor(this) < std::max(1, m_incoming.front()->options.maxInFlight)) {
        std::unique_ptr<Request> r = std::move(m_incoming.front());
        m_incoming.pop_front();
        if (r->cancelled()) {
            deliver(std::move(r), {});
            continue;
        }
        int id = g_nextId++;
        if (r->ticket) r->ticket->fetchId = id;
        long stallMs = std::max(1L, r->options.stallSeconds) * 1000;
        nm_fetch_start(id, r->url.c_str(), r->body.data(), int(r->body.size()), int(stallMs));
        auto held = std::make_shared<std::unique_ptr<Request>>(std::move(r));
        running()[id] = Running{this, [this, held](HttpReply reply) {
                                    deliver(std::move(*held), std::move(reply));
                                    run();  // a place is free
                                }};
    }
}

void HttpClient::waitForDelivery(long, std::chrono::steady_clock::time_point) const {
    // Nothing to wait on in the page: replies come between frames of its loop.
}

}  // namespace nm
