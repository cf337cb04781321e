#pragma once
// HttpServer: the service's HTTP front, Boost.Beast over Asio. Each reactor
// thread runs its own event loop and the connections handed to it
// (keep-alive, TCP_NODELAY, a deep listen backlog) and never waits for the
// store or a hash: store calls run on a bounded pool of store workers, the
// endpoints that hash passwords on a smaller pool of their own. A full pool
// turns the request away at once with 503 and Retry-After, so a slow
// database or a flood of sign-ins never stalls another connection, and
// nothing queues without bound. A fresh chat list is answered from memory
// on the reactor itself.
//
//   HttpServer server(service, settings, &log);
//   server.start();            // binds; throws std::runtime_error
//   server.run();              // until stop() (from any thread or a signal)
//
// Routing (Connection::route, the one place that maps a request to its
// handler): POST to the eight paths under the base path; GET /healthz (200
// "ok" when the store answers, else 503) and GET /metrics (Prometheus text)
// at the root; given a web root, GET and HEAD of its files under the base
// path. Another method gets 405, another path 404, a body over the limit
// 413, all with an empty body. The reply body is exactly the protocol's
// text, with no line break; a reply too long to hold (a large restore,
// Reply::stream) goes out with its whole Content-Length, a piece at a time
// as the socket takes them, each piece read by a store worker.
//
// With a TLS context every connection first completes a handshake within
// the idle deadline, then runs the very same Connection logic over TLS.
//
// Stopping: stop() ends at once; drain() (SIGTERM, SIGINT) stops accepting,
// answers the requests already read, and then stops.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "AccessLog.h"
#include "Metrics.h"
#include "Service.h"
#include "StaticSite.h"

namespace boost::asio::ssl {
class context;
}

namespace nm::service {

struct HttpSettings {
    std::string listenAddress = "127.0.0.1";
    unsigned short port = 8765;  // 0: any free port (see boundPort)
    int threads = 4;
    int storeThreads = 16;
    std::size_t storeQueue = 512;  // requests waiting for or holding a store worker
    int hashThreads = 2;
    std::size_t hashQueue = 64;  // sign-ins waiting for a hashing thread
    int retryAfterSeconds = 1;   // told to a client turned away by a full pool
    std::string basePath = "/";  // begins and ends with '/'
    // Requests from this address are taken to come from the address that the
    // proxy appended last to X-Forwarded-For.
    std::string trustedProxy;
    std::size_t maxBody = 512 * 1024;
    // How long a connection may sit without a byte moving either way, while
    // waiting for a request or while its reply is being written: a slow
    // reader of a long reply is cut off only once it stops reading.
    std::chrono::milliseconds idleTimeout{75'000};
    std::chrono::seconds drainTimeout{20};
    std::chrono::seconds sweepInterval{60};
    bool stopOnSignals = false;  // SIGINT and SIGTERM drain, then stop run()
    // The browser version's files, served under the base path beside the
    // endpoints (GET and HEAD); none: only the endpoints.
    std::shared_ptr<const StaticSite> site;
    // HTTPS on the port instead of plain HTTP (loadTlsContext); none: HTTP.
    std::shared_ptr<boost::asio::ssl::context> tls;
};

class HttpServer {
public:
    HttpServer(Service& service, HttpSettings settings, AccessLog* log);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void start();
    unsigned short boundPort() const;
    // Runs the worker threads (the calling one among them) until stop().
    void run();
    void stop();
    // From any thread: no new connection, and run() returns once every
    // request read so far has been answered (or drainTimeout has passed).
    void drain();
    const Metrics& metrics() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace nm::service
