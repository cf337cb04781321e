#pragma once
// FaultyService: an HTTP/1.1 service of the test's own on a loopback port,
// with real sockets and kept-alive connections, that answers each POST as
// the test's rule says: at once or after a delay, or with a fault a real
// network shows - the connection cut before any reply, a garbled reply, or
// no reply at all (a service that has stopped answering).
//
//   FaultyService service([](const FaultyService::Request& r) {
//       return r.path == "setUserNote.ashx" ? FaultyService::reply("Done", 50ms) : FaultyService::reply("12|Lan");
//   });
//   settings::setServiceBaseUrl(store, service.url());
//
// It also notes what a test needs to see about the client: every request
// (path and body), the most requests it held at once, the most connections
// open at once, and how many requests the client gave up on (it closed the
// connection while its reply was still being prepared).
//
// Threading: one thread accepts, one serves each connection; the rule runs
// on those threads, so it must be safe to call from several at once.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nmtest {

class FaultyService {
public:
    enum class Fault {
        None,     // the reply as given
        Cut,      // the connection closed with no reply (curl: empty reply)
        Garble,   // a reply that is not HTTP, then closed
        Truncate, // headers promising more body than comes, then closed
        Silent,   // the request read and never answered
    };
    struct Answer {
        Fault fault = Fault::None;
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
    };
    struct Request {
        std::string path;  // without the leading '/'
        std::string body;
        std::string headers;
        int number = 0;  // 0 for the first request the service saw, in arrival order
    };
    using Rule = std::function<Answer(const Request&)>;

    static Answer reply(std::string body, std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                        int status = 200) {
        return {Fault::None, status, std::move(body), delay};
    }
    static Answer fault(Fault f, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        return {f, 200, {}, delay};
    }

    explicit FaultyService(Rule rule) : m_rule(std::move(rule)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 128);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    ~FaultyService() { stop(); }
    FaultyService(const FaultyService&) = delete;
    FaultyService& operator=(const FaultyService&) = delete;

    // Closes every socket; later requests find the port closed.
    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped) return;
            m_stopped = true;
            for (int fd : m_open) ::shutdown(fd, SHUT_RDWR);
        }
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_acceptor.join();
        for (auto& t : m_connections) t.join();
    }

    int port() const { return m_port; }
    // The base address the app is pointed at (ends with '/').
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    int requestsTo(const std::string& path) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const Request& r : m_requests) n += r.path == path;
        return n;
    }
    int mostHeldAtOnce() const { return m_mostHeld.load(); }
    int mostOpenAtOnce() const { return m_mostOpen.load(); }
    int abandoned() const { return m_abandoned.load(); }

private:
    static void raise(std::atomic<int>& most, int now) {
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    }

    void acceptLoop() {
        for (;;) {
            int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopped) {
                ::close(fd);
                return;
            }
            m_open.push_back(fd);
            m_connections.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Waits `delay`, or until the service stops or the client closes the
    // connection; false in the last two cases.
    bool waitWhileConnected(int fd, std::chrono::milliseconds delay) {
        auto end = std::chrono::steady_clock::now() + delay;
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_stopped) return false;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            pollfd p{fd, POLLIN | POLLRDHUP, 0};
            int slice = int(std::min<long long>(left.count(), 20));
            if (::poll(&p, 1, slice) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return false;
        }
    }

    void serve(int fd) {
        raise(m_mostOpen, ++m_openNow);
        std::string in;
        char buf[8192];
        bool open = true;
        while (open) {
            std::size_t head = in.find("\r\n\r\n");
            if (head == std::string::npos || in.size() < head + 4 + contentLength(in.substr(0, head))) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                in.append(buf, std::size_t(n));
                continue;
            }
            Request r;
            r.headers = in.substr(0, head);
            std::size_t length = contentLength(r.headers);
            r.body = in.substr(head + 4, length);
            in.erase(0, head + 4 + length);
            std::size_t pathStart = r.headers.find(' ') + 2;
            r.path = r.headers.substr(pathStart, r.headers.find(' ', pathStart) - pathStart);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                r.number = int(m_requests.size());
                m_requests.push_back(r);
            }
            raise(m_mostHeld, ++m_heldNow);
            Answer answer = m_rule(r);
            bool waited = waitWhileConnected(fd, answer.fault == Fault::Silent ? std::chrono::hours(1) : answer.delay);
            --m_heldNow;
            if (!waited) {
                bool stopped;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    stopped = m_stopped;
                }
                if (!stopped) ++m_abandoned;
                break;
            }
            open = send(fd, answer);
        }
        --m_openNow;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::erase(m_open, fd);
        }
        ::close(fd);
    }

    // False when the connection is to be closed.
    static bool send(int fd, const Answer& a) {
        std::string out;
        switch (a.fault) {
            case Fault::Cut:
            case Fault::Silent: return false;
            case Fault::Garble: out = "HTP/1.1 2OO K\r\n\x01\x02garbage\r\n\r\nDone"; break;
            case Fault::Truncate:
                out = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\nDo";
                break;
            case Fault::None:
                out = "HTTP/1.1 " + std::to_string(a.status) + " X\r\nContent-Length: " + std::to_string(a.body.size()) +
                      "\r\n\r\n" + a.body;
                break;
        }
        if (::write(fd, out.data(), out.size()) < 0) return false;
        return a.fault == Fault::None;
    }

    static std::size_t contentLength(const std::string& headers) {
        auto at = headers.find("Content-Length: ");
        return at == std::string::npos ? 0 : std::stoul(headers.substr(at + 16));
    }

    Rule m_rule;
    int m_listen = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    bool m_stopped = false;
    std::vector<int> m_open;
    std::vector<Request> m_requests;
    std::atomic<int> m_openNow{0}, m_mostOpen{0}, m_heldNow{0}, m_mostHeld{0}, m_abandoned{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_connections;
};

}  // namespace nmtest
