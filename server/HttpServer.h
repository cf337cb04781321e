#pragma once
// HttpServer: the service's HTTP front, Boost.Beast over Asio. Each worker
// thread runs its own event loop and the connections handed to it
// (keep-alive, TCP_NODELAY, a deep listen backlog); store calls run on the
// connection's thread. The endpoints that hash passwords run on a small pool
// of their own with a bounded queue, so a flood of sign-ins waits there (or
// is turned away with 503) while chat and backups go on.
//
//   HttpServer server(service, settings, &log);
//   server.start();            // binds; throws std::runtime_error
//   server.run();              // until stop() (from any thread or a signal)
//
// Only POST to the eight paths under the base path is served (and, given a
// web root, GET and HEAD of its files): another method
// gets 405, another path 404, a body over the limit 413, all with an empty
// body. The reply body is exactly the protocol's text, with no line break.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "AccessLog.h"
#include "Service.h"
#include "StaticSite.h"

namespace nm::service {

struct HttpSettings {
    std::string listenAddress = "127.0.0.1";
    unsigned short port = 8765;  // 0: any free port (see boundPort)
    int threads = 4;
    int hashThreads = 2;
    std::size_t hashQueue = 64;  // sign-ins waiting for a hashing thread
    std::string basePath = "/";  // begins and ends with '/'
    // Requests from this address are taken to come from the address that the
    // proxy appended last to X-Forwarded-For.
    std::string trustedProxy;
    std::size_t maxBody = 512 * 1024;
    std::chrono::seconds idleTimeout{75};
    std::chrono::seconds sweepInterval{60};
    bool stopOnSignals = false;  // SIGINT and SIGTERM stop run()
    // The browser version's files, served under the base path beside the
    // endpoints (GET and HEAD); none: only the endpoints.
    std::shared_ptr<const StaticSite> site;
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

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace nm::service
