#pragma once
// A blocking HTTP/1.1 client for the tests: one keep-alive connection to a
// loopback port, one request at a time.
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <map>
#include <string>

namespace nm::service::testing {

struct HttpReply {
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;
    bool keepAlive = false;
};

class HttpTestClient {
public:
    explicit HttpTestClient(unsigned short port) : m_socket(m_io) {
        namespace asio = boost::asio;
        m_socket.connect({asio::ip::make_address("127.0.0.1"), port});
    }

    HttpReply send(boost::beast::http::verb method, const std::string& target, const std::string& body,
                   const std::map<std::string, std::string>& headers = {}) {
        namespace http = boost::beast::http;
        http::request<http::string_body> request{method, target, 11};
        request.set(http::field::host, "127.0.0.1");
        for (const auto& [name, value] : headers) request.set(name, value);
        request.body() = body;
        request.prepare_payload();
        http::write(m_socket, request);
        http::response<http::string_body> response;
        http::read(m_socket, m_buffer, response);
        HttpReply reply;
        reply.status = static_cast<int>(response.result_int());
        reply.body = response.body();
        for (const auto& field : response) {
            reply.headers[std::string(field.name_string())] = std::string(field.value());
        }
        reply.keepAlive = response.keep_alive();
        return reply;
    }

    HttpReply post(const std::string& target, const std::string& body,
                   const std::map<std::string, std::string>& headers = {}) {
        return send(boost::beast::http::verb::post, target, body, headers);
    }

private:
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    boost::beast::flat_buffer m_buffer;
};

}  // namespace nm::service::testing
