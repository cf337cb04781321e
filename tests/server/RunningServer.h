#pragma once
// An HttpServer on a free loopback port, run on a thread of its own for the
// length of a test.
#include <thread>

#include "HttpServer.h"

namespace nm::service::testing {

class RunningServer {
public:
    RunningServer(Service& service, HttpSettings settings, AccessLog* log = nullptr)
        : m_server(service, adjusted(settings), log) {
        m_server.start();
        m_thread = std::thread([this] { m_server.run(); });
    }
    ~RunningServer() {
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    unsigned short port() const { return m_server.boundPort(); }
    HttpServer& server() { return m_server; }
    // Waits for run() to return (after drain()).
    void join() { m_thread.join(); }

private:
    static HttpSettings adjusted(HttpSettings settings) {
        settings.port = 0;
        if (settings.threads == HttpSettings{}.threads) settings.threads = 2;
        return settings;
    }
    HttpServer m_server;
    std::thread m_thread;
};

}  // namespace nm::service::testing
