#include "HttpServer.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>
#include <type_traits>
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

// A reply answered from memory as it goes on the wire, both ways a
// connection can end, made once per reply body and reactor thread: the chat
// list is most of the traffic, and so it costs no formatting or allocation
// a request. The headers are those respond() writes for the same reply.
struct WireReply {
    std::shared_ptr<const std::string> body;  // what it was made from
    std::string keepAlive;
    std::string close;
};

std::shared_ptr<const WireReply> wireReplyOf(std::shared_ptr<const std::string> body) {
    // Each connection lives on one reactor thread, so no lock is needed.
    thread_local std::shared_ptr<const WireReply> last;
    if (last && last->body == body) return last;
    auto made = std::make_shared<WireReply>();
    std::string head = "HTTP/1.1 200 OK\r\n";
    if (!body->empty()) head += "Content-Type: text/plain; charset=utf-8\r\n";
    std::string length = "Content-Length: " + std::to_string(body->size()) + "\r\n\r\n";
    made->keepAlive = head + length + *body;
    made->close = head + "Connection: close\r\n" + length + *body;
    made->body = std::move(body);
    last = made;
    return last;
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
          storePool(static_cast<std::size_t>(std::max(1, this->settings.storeThreads))),
          hashing(static_cast<std::size_t>(std::max(1, this->settings.hashThreads))),
          sweepTimer(io),
          drainTimer(io),
          signals(io) {
        for (auto& context : contexts) guards.emplace_back(asio::make_work_guard(*context));
    }

    // One single-threaded io_context per reactor thread: a connection lives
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
    void waitForDrain(std::chrono::steady_clock::time_point deadline);

    Service& service;
    HttpSettings settings;
    AccessLog* log;
    Metrics metrics;
    std::atomic<bool> draining{false};
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::size_t next = 0;  // used on the accepting thread only
    asio::io_context& io;  // the first context: accepts, sweeps, takes signals
    tcp::acceptor acceptor;
    asio::thread_pool storePool;
    asio::thread_pool hashing;
    asio::steady_timer sweepTimer;
    asio::steady_timer drainTimer;
    asio::signal_set signals;
};

namespace {

using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// One connection's whole life, over plain TCP (beast::tcp_stream) or over
// TLS (TlsStream): only the start and the end differ between the two.
template <typename Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

    // `tls...`: the server's TLS context, for a TlsStream only.
    template <typename... Tls>
    Connection(tcp::socket socket, HttpServer::Impl& server, Tls&... tls)
        : m_stream(std::move(socket), tls...), m_server(server) {}

    void start() {
        boost::system::error_code ignored;
        tcpLayer().socket().set_option(tcp::no_delay(true), ignored);
        auto peer = tcpLayer().socket().remote_endpoint(ignored);
        m_peer = ignored ? std::string() : addressText(peer.address());
        asio::dispatch(m_stream.get_executor(), [self = this->shared_from_this()] {
            if constexpr (kTls) {
                self->handshake();
            } else {
                self->readNext();
            }
        });
    }

private:
    beast::tcp_stream& tcpLayer() { return beast::get_lowest_layer(m_stream); }

    // Within the idle deadline, so that a client that connects and says
    // nothing (or speaks plain HTTP to this port) is let go.
    void handshake() {
        tcpLayer().expires_after(m_server.settings.idleTimeout);
        m_stream.async_handshake(asio::ssl::stream_base::server,
                                 [self = this->shared_from_this()](beast::error_code error) {
                                     if (error) {
                                         self->tcpLayer().close();
                                         return;
                                     }
                                     self->readNext();
                                 });
    }

    using Request = http::request<http::string_body>;

    void readNext() {
        m_parser.emplace();
        m_parser->body_limit(m_server.settings.maxBody);
        m_parser->header_limit(8 * 1024);
        tcpLayer().expires_after(m_server.settings.idleTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                             self->onRead(error);
                         });
    }

    void onRead(beast::error_code error) {
        m_started = std::chrono::steady_clock::now();
        m_row = Metrics::kOtherRow;
        m_client.clear();
        if (error == http::error::body_limit) {
            m_method = "POST";
            m_path = "(body over the limit)";
            begin();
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
                begin();
                respond(http::status::bad_request, {}, false);
            } else {
                close();
            }
            return;
        }
        Request& request = m_parser->get();
        m_method = std::string(request.method_string());
        std::string_view target(request.target().data(), request.target().size());
        m_path = std::string(target.substr(0, target.find('?')));
        begin();
        route(request, request.keep_alive());
    }

    // The one place that maps a request to what answers it.
    void route(Request& request, bool keepAlive) {
        const std::string& base = m_server.settings.basePath;
        std::optional<net::Endpoint> endpoint;
        if (m_path.compare(0, base.size(), base) == 0) {
            endpoint = net::endpointOfPath(std::string_view(m_path).substr(base.size()));
        }
        if (endpoint) {
            m_row = Metrics::rowOf(endpoint);
            if (request.method() != http::verb::post) {
                respond(http::status::method_not_allowed, {}, keepAlive, "POST");
                return;
            }
            serveEndpoint(*endpoint, request, keepAlive);
            return;
        }
        // The browser version's files, beside the endpoints under the base
        // path; a path the site does not hold goes on to the 404 below.
        if (m_server.settings.site && m_path.compare(0, base.size(), base) == 0) {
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
        if (m_path == "/healthz" || m_path == "/metrics") {
            if (request.method() != http::verb::get) {
                respond(http::status::method_not_allowed, {}, keepAlive, "GET");
            } else if (m_path == "/metrics") {
                respond(http::status::ok, m_server.metrics.text(), keepAlive);
            } else {
                offload(m_server.storePool, m_server.metrics.storeQueued, m_server.settings.storeQueue,
                        keepAlive, [&service = m_server.service](const std::function<void(Reply)>& answer) {
                            answer(service.storeReachable() ? Reply{200, "ok"} : Reply{503, ""});
                        });
            }
            return;
        }
        respond(http::status::not_found, {}, keepAlive);
    }

    void serveEndpoint(net::Endpoint endpoint, Request& request, bool keepAlive) {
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
        if (auto cached = m_server.service.answerFromMemory(endpoint, request.body())) {
            respondFromMemory(wireReplyOf(std::move(cached)), keepAlive);
            return;
        }
        // A day upload is answered from its group commit once that has
        // synced; its store worker is free as soon as the day is queued.
        auto job = [&service = m_server.service, endpoint, body = std::move(request.body()),
                    client = std::move(client)](std::function<void(Reply)> answer) {
            service.handle(endpoint, body, client, std::move(answer));
        };
        if (Service::hashesPasswords(endpoint)) {
            offload(m_server.hashing, m_server.metrics.hashingQueued, m_server.settings.hashQueue,
                    keepAlive, std::move(job));
        } else {
            offload(m_server.storePool, m_server.metrics.storeQueued, m_server.settings.storeQueue,
                    keepAlive, std::move(job));
        }
    }

    // Runs `job(answer)` on `pool` and answers with the reply it gives, on
    // this connection's thread; when `limit` jobs are there already, answers
    // 503 at once. A job counts as queued until it has answered, so a day
    // waiting for its group commit counts too.
    template <typename Job>
    void offload(asio::thread_pool& pool, std::atomic<std::int64_t>& queued, std::size_t limit,
                 bool keepAlive, Job job) {
        if (static_cast<std::size_t>(queued.fetch_add(1)) >= limit) {
            --queued;
            ++m_server.metrics.poolRefusals;
            respond(http::status::service_unavailable, {}, keepAlive);
            return;
        }
        asio::post(pool, [self = this->shared_from_this(), job = std::move(job), &queued, keepAlive]() mutable {
            job([self, &queued, keepAlive](Reply reply) {
                --queued;
                asio::post(self->m_stream.get_executor(),
                           [self, reply = std::move(reply), keepAlive]() mutable {
                               self->respondLater(std::move(reply), keepAlive);
                           });
            });
        });
    }

    // A reply the service holds back (a failed sign-in) waits on a timer.
    void respondLater(Reply reply, bool keepAlive) {
        if (reply.stream) {
            respondStream(std::move(reply), keepAlive);
            return;
        }
        if (reply.delayMilliseconds <= 0) {
            respond(static_cast<http::status>(reply.status), std::move(reply.body), keepAlive);
            return;
        }
        m_delay.emplace(m_stream.get_executor());
        m_delay->expires_after(std::chrono::milliseconds(reply.delayMilliseconds));
        m_delay->async_wait([self = this->shared_from_this(), reply = std::move(reply), keepAlive](
                                beast::error_code) mutable {
            self->respond(static_cast<http::status>(reply.status), std::move(reply.body), keepAlive);
        });
    }

    // A request has been read: it counts as in flight until its reply is out.
    void begin() { ++m_server.metrics.inFlight; }

    void respond(http::status status, std::string body, bool keepAlive, const char* allow = nullptr) {
        keepAlive = keepAlive && !m_server.draining.load();
        m_response = {};
        m_response.version(11);
        m_response.result(status);
        if (allow) m_response.set(http::field::allow, allow);
        if (status == http::status::service_unavailable) {
            m_response.set(http::field::retry_after, std::to_string(m_server.settings.retryAfterSeconds));
        }
        if (!body.empty()) m_response.set(http::field::content_type, "text/plain; charset=utf-8");
        m_response.keep_alive(keepAlive);
        m_response.body() = std::move(body);
        m_response.prepare_payload();
        send(status, keepAlive);
    }

    void respondFromMemory(std::shared_ptr<const WireReply> wire, bool keepAlive) {
        keepAlive = keepAlive && !m_server.draining.load();
        record(http::status::ok, wire->body->size());
        m_wire = std::move(wire);
        writeWire(keepAlive ? m_wire->keepAlive : m_wire->close, 0, keepAlive);
    }

    // Each write with the idle deadline of its own, as in writeSome.
    void writeWire(const std::string& bytes, std::size_t offset, bool keepAlive) {
        tcpLayer().expires_after(m_server.settings.idleTimeout);
        m_stream.async_write_some(
            asio::buffer(bytes.data() + offset, bytes.size() - offset),
            [self = this->shared_from_this(), &bytes, offset, keepAlive](beast::error_code error,
                                                                        std::size_t written) {
                if (!error && offset + written < bytes.size()) {
                    self->writeWire(bytes, offset + written, keepAlive);
                    return;
                }
                self->m_wire.reset();
                --self->m_server.metrics.inFlight;
                if (error || !keepAlive) {
                    self->close();
                } else {
                    self->readNext();
                }
            });
    }

    // A file of the web root (StaticSite), with its own headers; a HEAD
    // reply tells the length of the body it leaves out.
    void respondStatic(StaticReply file, bool head, bool keepAlive) {
        keepAlive = keepAlive && !m_server.draining.load();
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

    void record(http::status status, std::size_t bodyBytes) {
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        m_server.metrics.request(m_row, static_cast<int>(status), seconds);
        if (m_server.log) {
            m_server.log->request(m_client.empty() ? m_peer : m_client, m_method, m_path,
                                  static_cast<int>(status), bodyBytes, seconds * 1000);
        }
    }

    void send(http::status status, bool keepAlive) {
        record(status, m_response.body().size());
        m_serializer.emplace(m_response);
        writeSome(keepAlive);
    }

    // A reply too long to hold at once: the header with the whole length,
    // then the first piece, then one piece at a time read by a store worker
    // once the socket has taken the one before. So a restore holds one page
    // however large its backup, and a slow reader holds no store worker.
    void respondStream(Reply reply, bool keepAlive) {
        keepAlive = keepAlive && !m_server.draining.load();
        m_body = std::move(reply.stream);
        m_piece = std::move(reply.body);
        m_bodySent = 0;
        m_head = {};
        m_head.version(11);
        m_head.result(http::status::ok);
        m_head.set(http::field::content_type, "text/plain; charset=utf-8");
        m_head.keep_alive(keepAlive);
        m_head.content_length(m_body->length());
        record(http::status::ok, m_body->length());
        m_headSerializer.emplace(m_head);
        tcpLayer().expires_after(m_server.settings.idleTimeout);
        http::async_write(m_stream, *m_headSerializer,
                          [self = this->shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                              self->m_headSerializer.reset();
                              if (error) {
                                  self->abandonStream();
                                  return;
                              }
                              self->writePiece(0, keepAlive);
                          });
    }

    // Each write with the idle deadline of its own, as in writeSome.
    void writePiece(std::size_t offset, bool keepAlive) {
        if (offset == m_piece.size()) {
            nextPiece(keepAlive);
            return;
        }
        tcpLayer().expires_after(m_server.settings.idleTimeout);
        m_stream.async_write_some(
            asio::buffer(m_piece.data() + offset, m_piece.size() - offset),
            [self = this->shared_from_this(), offset, keepAlive](beast::error_code error, std::size_t written) {
                if (error) {
                    self->abandonStream();
                    return;
                }
                self->writePiece(offset + written, keepAlive);
            });
    }

    void nextPiece(bool keepAlive) {
        m_bodySent += m_piece.size();
        m_piece = {};
        if (m_bodySent >= m_body->length()) {
            m_body.reset();
            --m_server.metrics.inFlight;
            if (keepAlive) {
                readNext();
            } else {
                close();
            }
            return;
        }
        // A place of the restores in flight is held already: no refusal here.
        ++m_server.metrics.storeQueued;
        asio::post(m_server.storePool, [self = this->shared_from_this(), body = m_body, keepAlive] {
            std::string piece;
            bool more = false;
            try {
                more = body->next(piece);
                if (!more) std::fprintf(stderr, "ninemoons-service: a reply was cut off: it changed meanwhile\n");
            } catch (const std::exception& error) {
                // The first line only, as Service::handle logs store errors.
                std::string_view reason = error.what();
                reason = reason.substr(0, reason.find('\n'));
                std::fprintf(stderr, "ninemoons-service: a reply was cut off: %.*s\n",
                             static_cast<int>(reason.size()), reason.data());
            }
            --self->m_server.metrics.storeQueued;
            asio::post(self->m_stream.get_executor(),
                       [self, piece = std::move(piece), more, keepAlive]() mutable {
                           if (!more) {
                               self->abandonStream();
                               return;
                           }
                           self->m_piece = std::move(piece);
                           self->writePiece(0, keepAlive);
                       });
        });
    }

    // Hangs up at once, with a reset and no TLS close_notify: the client
    // must see that the reply stopped short of its length.
    void abandonStream() {
        m_body.reset();
        m_piece = {};
        --m_server.metrics.inFlight;
        boost::system::error_code ignored;
        tcpLayer().socket().set_option(asio::socket_base::linger(true, 0), ignored);
        tcpLayer().close();
    }

    // Piece by piece, each with the idle deadline: a slow reader of a long
    // reply is cut off only when it stops reading, not for being slow.
    void writeSome(bool keepAlive) {
        tcpLayer().expires_after(m_server.settings.idleTimeout);
        http::async_write_some(m_stream, *m_serializer,
                               [self = this->shared_from_this(), keepAlive](beast::error_code error, std::size_t) {
                                   if (!error && !self->m_serializer->is_done()) {
                                       self->writeSome(keepAlive);
                                       return;
                                   }
                                   self->m_serializer.reset();
                                   self->m_response = {};
                                   --self->m_server.metrics.inFlight;
                                   if (error || !keepAlive) {
                                       self->close();
                                   } else {
                                       self->readNext();
                                   }
                               });
    }

    void close() {
        if constexpr (kTls) {
            // close_notify tells the client the reply was not cut short; a
            // client that does not answer it is not waited for long.
            tcpLayer().expires_after(std::chrono::seconds(5));
            m_stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {
                self->tcpLayer().close();
            });
        } else {
            boost::system::error_code ignored;
            tcpLayer().socket().shutdown(tcp::socket::shutdown_send, ignored);
            tcpLayer().close();
        }
    }

    Stream m_stream;
    HttpServer::Impl& m_server;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
    std::optional<http::response_serializer<http::string_body>> m_serializer;
    // A reply answered from memory, held while it is written.
    std::shared_ptr<const WireReply> m_wire;
    // A reply sent piece by piece (respondStream).
    std::shared_ptr<ReplyStream> m_body;
    std::string m_piece;
    std::size_t m_bodySent = 0;
    http::response<http::empty_body> m_head;
    std::optional<http::response_serializer<http::empty_body>> m_headSerializer;
    std::optional<asio::steady_timer> m_delay;
    std::string m_peer;
    std::string m_client;
    std::string m_method;
    std::string m_path;
    std::size_t m_row = Metrics::kOtherRow;
    std::chrono::steady_clock::time_point m_started;
};

}  // namespace

void HttpServer::Impl::accept() {
    acceptor.async_accept(nextContext(), [this](beast::error_code error, tcp::socket socket) {
        if (!acceptor.is_open() || draining.load()) return;
        if (!error) {
            if (settings.tls) {
                std::make_shared<Connection<TlsStream>>(std::move(socket), *this, *settings.tls)->start();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(std::move(socket), *this)->start();
            }
        }
        accept();
    });
}

void HttpServer::Impl::scheduleSweep() {
    sweepTimer.expires_after(settings.sweepInterval);
    sweepTimer.async_wait([this](beast::error_code error) {
        if (error) return;
        asio::post(storePool, [this] {
            try {
                service.sweep();
            } catch (const std::exception& failure) {
                std::fprintf(stderr, "ninemoons-service: sweep: %s\n", failure.what());
            }
        });
        scheduleSweep();
    });
}

void HttpServer::Impl::waitForDrain(std::chrono::steady_clock::time_point deadline) {
    if (metrics.inFlight.load() == 0 || std::chrono::steady_clock::now() >= deadline) {
        for (auto& context : contexts) context->stop();
        return;
    }
    drainTimer.expires_after(std::chrono::milliseconds(10));
    drainTimer.async_wait([this, deadline](beast::error_code) { waitForDrain(deadline); });
}

HttpServer::HttpServer(Service& service, HttpSettings settings, AccessLog* log)
    : m_impl(std::make_unique<Impl>(service, std::move(settings), log)) {}

HttpServer::~HttpServer() {
    stop();
    m_impl->storePool.join();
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
        m_impl->signals.async_wait([this](beast::error_code failed, int) {
            if (!failed) drain();
        });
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

void HttpServer::drain() {
    asio::post(m_impl->io, [impl = m_impl.get()] {
        impl->draining = true;
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        impl->sweepTimer.cancel();
        impl->waitForDrain(std::chrono::steady_clock::now() + impl->settings.drainTimeout);
    });
}

const Metrics& HttpServer::metrics() const { return m_impl->metrics; }

}  // namespace nm::service
