#include "HttpServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

#include "net/Protocol.h"

namespace nm::service {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Written addresses compare as text in sessions: an IPv4 client seen through
// an IPv6 socket is written as IPv4.
std::string addressText(const asio::ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

std::string lastForwardedAddress(std::string_view header) {
    std::size_t comma = header.rfind(',');
    std::string_view last = comma == std::string_view::npos ? header : header.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    boost::system::error_code error;
    auto address = asio::ip::make_address(std::string(last), error);
    return error ? std::string() : addressText(address);
}

}  // namespace

struct HttpServer::Impl {
    Impl(Service& service_, HttpSettings settings_, AccessLog* log_)
        : service(service_),
          settings(std::move(settings_)),
          log(log_),
          contexts(makeContexts(std::max(1, this->settings.threads))),
          io(*contexts.front()),
          acceptor(io),
          hashing(static_cast<std::size_t>(std::max(1, this->settings.hashThreads))),
          sweepTimer(io),
          signals(io) {
        for (auto& context : contexts) guards.emplace_back(asio::make_work_guard(*context));
    }

    // One single-threaded io_context per worker thread: a connection lives
    // on one thread for its whole life, so nothing on its path takes a lock
    // (a shared io_context makes every thread contend for one reactor).
    static std::vector<std::unique_ptr<asio::io_context>> makeContexts(int count) {
        std::vector<std::unique_ptr<asio::io_context>> made;
        for (int i = 0; i < count; ++i) made.push_back(std::make_unique<asio::io_context>(1));
        return made;
    }
    asio::io_context& nextContext() { return *contexts[next++ % contexts.size()]; }

    void accept();
    void scheduleSweep();

    Service& service;
    HttpSettings settings;
    AccessLog* log;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::size_t next = 0;  // used on the accepting thread only
    asio::io_context& io;  // the first context: accepts, sweeps, takes signals
    tcp::acceptor acceptor;
    asio::thread_pool hashing;
    std::atomic<std::size_t> hashingQueued{0};
    asio::steady_timer sweepTimer;
    asio::signal_set signals;
};

namespace {

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, HttpServer::Impl& server)
        : m_stream(std::move(socket)), m_server(server) {}

    void start() {
        boost::system::error_code ignored;
        m_stream.socket().set_option(tcp::no_delay(true), ignored);
        auto peer = m_stream.socket().remote_endpoint(ignored);
        m_peer = ignored ? std::string() : addressText(peer.address());
        asio::dispatch(m_stream.get_executor(), [self = shared_from_this()] { self->readNext(); });
    }

private:
    void readNext() {
        m_parser.emplace();
        m_parser->body_limit(m_server.settings.maxBody);
        m_parser->header_limit(8 * 1024);
        m_stream.expires_after(m_server.settings.idleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->onRead(error);
                         });
    }

    void onRead(beast::error_code error) {
        m_started = std::chrono::steady_clock::now();
        if (error == http::error::body_limit) {
            m_method = "POST";
            m_path = "(body over the limit)";
            respond(http::status::payload_too_large, {}, false);
            return;
        }
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == asio::error::connection_reset || error == asio::error::eof) {
            close();
            return;
        }
        if (error) {
            // Bytes that are not HTTP: say so once, then hang up.
            if (m_parser && m_parser->got_some()) {
                m_method = "?";
                m_path = "(malformed request)";
                respond(http::status::bad_request, {}, false);
            } else {
                close();
            }
            return;
        }
        auto& request = m_parser->get();
        m_method = std::string(request.method_string());
        std::string_view target(request.target().data(), request.target().size());
        m_path = std::string(target.substr(0, target.find('?')));
        bool keepAlive = request.keep_alive();

        const std::string& base = m_server.settings.basePath;
        std::optional<net::Endpoint> endpoint;
        if (m_path.compare(0, base.size(), base) == 0) {
            endpoint = net::endpointOfPath(std::string_view(m_path).substr(base.size()));
        }
        if (!endpoint && m_server.settings.site && m_path.compare(0, base.size(), base) == 0) {
            auto field = [&request](http::field f) {
                auto it = request.find(f);
                return it == request.end() ? std::string_view() : std::string_view(it->value().data(), it->value().size());
            };
            if (auto file = m_server.settings.site->serve(m_method, std::string_view(m_path).substr(base.size() - 1),
                                                          field(http::field::accept_encoding),
                                                          field(http::field::if_none_match))) {
                respondStatic(std::move(*file), request.method() == http::verb::head, keepAlive);
                return;
            }
        }
        if (!endpoint) {
            respond(http::status::not_found, {}, keepAlive);
            return;
        }
        if (request.method() != http::verb::post) {
            respond(http::status::method_not_allowed, {}, keepAlive);
            return;
        }
        std::string client = m_peer;
        if (!m_server.settings.trustedProxy.empty() && m_peer == m_server.settings.trustedProxy) {
            auto forwarded = request.find("X-Forwarded-For");
            if (forwarded != request.end()) {
                std::string address = lastForwardedAddress(
                    std::string_view(forwarded->value().data(), forwarded->value().size()));
                if (!address.empty()) client = address;
            }
        }
        m_client = client;
        if (!Service::hashesPasswords(*endpoint)) {
            Reply reply = m_server.service.handle(*endpoint, request.body(), client);
            respond(static_cast<http::status>(reply.status), std::move(reply.body), keepAlive);
            return;
        }
        if (m_server.hashingQueued.fetch_add(1) >= m_server.settings.hashQueue) {
            --m_server.hashingQueued;
            respond(http::status::service_unavailable, {}, keepAlive);
            return;
        }
        asio::post(m_server.hashing, [self = shared_from_this(), endpoint = *endpoint,
                                      body = std::move(request.body()), client, keepAlive] {
            Reply reply = self->m_server.service.handle(endpoint, body, client);
            --self->m_server.hashingQueued;
            asio::post(self->m_stream.get_executor(),
                       [self, reply = std::move(reply), keepAlive]() mutable {
                           self->respond(static_cast<http::status>(reply.status),
                                         std::move(reply.body), keepAlive);
                       });
        });
    }

    void respond(http::status status, std::string body, bool keepAlive) {
        m_response = {};
        m_response.version(11);
        m_response.result(status);
        if (status == http::status::method_not_allowed) m_response.set(http::field::allow, "POST");
        if (!body.empty()) m_response.set(http::field::content_type, "text/plain; charset=utf-8");
        m_response.keep_alive(keepAlive);
        m_response.body() = std::move(body);
        m_response.prepare_payload();
        send(status, keepAlive);
    }

    // A file of the web root (StaticSite), with its own headers; a HEAD
    // reply tells the length of the body it leaves out.
    void respondStatic(StaticReply file, bool head, bool keepAlive) {
        m_response = {};
        m_response.version(11);
        auto status = static_cast<http::status>(file.status);
        m_response.result(status);
        for (auto& [name, value] : file.headers) m_response.set(name, value);
        m_response.keep_alive(keepAlive);
        m_response.body() = std::move(file.body);
        if (head) m_response.content_length(file.contentLength);
        else m_response.prepare_payload();
        send(status, keepAlive);
    }

    void send(http::status status, bool keepAlive) {
        if (m_server.log) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  m_started)
                            .count();
            m_server.log->request(m_client.empty() ? m_peer : m_client, m_method, m_path,
                                  static_cast<int>(status), m_response.body().size(), ms);
        }
        m_stream.expires_after(m_server.settings.idleTimeout);
        http::async_write(m_stream, m_response,
                          [self = shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                              if (error || !keepAlive) {
                                  self->close();
                              } else {
                                  self->readNext();
                              }
                          });
    }

    void close() {
        boost::system::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.close();
    }

    beast::tcp_stream m_stream;
    HttpServer::Impl& m_server;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
    std::string m_peer;
    std::string m_client;
    std::string m_method;
    std::string m_path;
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace

void HttpServer::Impl::accept() {
    acceptor.async_accept(nextContext(), [this](beast::error_code error, tcp::socket socket) {
        if (!acceptor.is_open()) return;
        if (!error) std::make_shared<Connection>(std::move(socket), *this)->start();
        accept();
    });
}

void HttpServer::Impl::scheduleSweep() {
    sweepTimer.expires_after(settings.sweepInterval);
    sweepTimer.async_wait([this](beast::error_code error) {
        if (error) return;
        asio::post(hashing, [this] {
            try {
                service.sweep();
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "ninemoons-service: sweep: %s\n", failure.what());
            }
        });
        scheduleSweep();
    });
}

HttpServer::HttpServer(Service& service, HttpSettings settings, AccessLog* log)
    : m_impl(std::make_unique<Impl>(service, std::move(settings), log)) {}

HttpServer::~HttpServer() {
    stop();
    m_impl->hashing.join();
}

void HttpServer::start() {
    auto& s = m_impl->settings;
    boost::system::error_code error;
    auto address = asio::ip::make_address(s.listenAddress, error);
    if (error) throw std::runtime_error("not a listen address: " + s.listenAddress);
    tcp::endpoint endpoint(address, s.port);
    auto& acceptor = m_impl->acceptor;
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    // Thousands of clients may connect at once after an outage; the kernel
    // caps the backlog at net.core.somaxconn.
    if (!error) acceptor.listen(4096, error);
    if (error) {
        throw std::runtime_error("cannot listen on " + s.listenAddress + " port " +
                                 std::to_string(s.port) + ": " + error.message());
    }
    m_impl->accept();
    m_impl->scheduleSweep();
    if (s.stopOnSignals) {
        m_impl->signals.add(SIGINT);
        m_impl->signals.add(SIGTERM);
        m_impl->signals.async_wait([this](beast::error_code, int) { stop(); });
    }
}

unsigned short HttpServer::boundPort() const {
    boost::system::error_code ignored;
    return m_impl->acceptor.local_endpoint(ignored).port();
}

void HttpServer::run() {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_impl->contexts.size(); ++i) {
        threads.emplace_back([context = m_impl->contexts[i].get()] { context->run(); });
    }
    m_impl->io.run();
    for (auto& thread : threads) thread.join();
}

void HttpServer::stop() {
    for (auto& context : m_impl->contexts) context->stop();
}

}  // namespace nm::service
