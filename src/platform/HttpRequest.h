#pragma once
// What the HTTP client's hosts share of a request (HttpClient.cpp keeps the
// bookkeeping; desktop/CurlHttpClient.cpp and web/FetchHttpClient.cpp the
// transports). Not for users of the client.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/HttpClient.h"

struct curl_slist;

namespace nm {

// What a Transfer and its request share. `cancelled` is set on the UI thread
// and read by the desktop's worker; `answered` is UI thread only.
struct Transfer::Ticket {
    std::atomic<bool> cancelled{false};
    bool answered = false;
    std::shared_ptr<HttpClient::Link> link;
    int fetchId = 0;  // the browser's running fetch; 0 while waiting or held by an interceptor
};

// The way from a Transfer back to its client (the desktop's worker); cut
// when the client goes.
struct HttpClient::Link {
    std::mutex mutex;  // the browser's one thread needs none, and takes it all the same
    HttpClient* client = nullptr;
};

struct HttpClient::Request {
    std::string url;
    std::string body;
    std::string tag;
    Options options;
    Handler handler;
    std::shared_ptr<Transfer::Ticket> ticket;  // null: nobody waits for the reply
    // The desktop's transfer under way: libcurl's handles and the reply as it
    // comes (the browser keeps its fetch by id instead).
    std::string reply;
    void* easy = nullptr;
    curl_slist* headers = nullptr;
    const Curl* curl = nullptr;  // that made `easy` and `headers`
    bool cancelled() const { return ticket && ticket->cancelled.load(); }
    ~Request();  // the host's: frees what its transport holds
};

}  // namespace nm
