#pragma once
// ScriptedService: the companion service played by the test. It takes the
// network's place in the context's HTTP client, keeps every request the
// screens send, and answers the one the test picks with the reply the test
// writes; the reply then reaches the screen as a real one would (on the UI
// thread at the next frame, dropped when the screen has been left).
//
//   ScriptedService service(ctx().http());
//   drive.tap(*backupButton);
//   EXPECT_EQ(service.bodies(Endpoint::AccountCreation), {"4,lan@example.com,dfName,secret"});
//   service.answer(Endpoint::AccountCreation, "Exist");
//   drive.frame();
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "platform/HttpClient.h"

namespace nmtest {

class ScriptedService {
public:
    using Endpoint = nm::net::Endpoint;

    explicit ScriptedService(nm::HttpClient& http) : m_http(http) {
        m_http.setInterceptor([this](nm::HttpClient::Exchange exchange) { take(std::move(exchange)); });
    }
    ~ScriptedService() { m_http.setInterceptor({}); }
    ScriptedService(const ScriptedService&) = delete;
    ScriptedService& operator=(const ScriptedService&) = delete;

    // Every body sent to the endpoint so far, in order, answered or not.
    std::vector<std::string> bodies(Endpoint endpoint) const {
        std::vector<std::string> out;
        for (const Sent& s : m_sent)
            if (s.endpoint == endpoint) out.push_back(s.body);
        return out;
    }
    // The endpoints of every request so far, in the order they were sent.
    std::vector<Endpoint> order() const {
        std::vector<Endpoint> out;
        for (const Sent& s : m_sent) out.push_back(s.endpoint);
        return out;
    }
    std::size_t sentCount() const { return m_sent.size(); }
    // Forgets every request, answered or not.
    void clear() {
        m_sent.clear();
        m_waiting.clear();
    }
    // Requests to the endpoint still waiting for their answer.
    int waiting(Endpoint endpoint) const {
        int n = 0;
        for (const Held& h : m_waiting) n += h.endpoint == endpoint;
        return n;
    }
    // The last request's tag.
    const std::string& lastTag() const { return m_sent.back().tag; }

    // Answers the oldest waiting request to the endpoint with that body (and
    // status); fails the test when none waits. A frame must run before the
    // screen sees the reply.
    void answer(Endpoint endpoint, const std::string& reply, long status = 200) {
        answerWith(endpoint, {status, reply});
    }
    // The oldest waiting request's transfer fails, as with no network.
    void fail(Endpoint endpoint) { answerWith(endpoint, {}); }
    void answerWith(Endpoint endpoint, nm::HttpReply reply) {
        for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
            if (it->endpoint != endpoint) continue;
            auto answer = std::move(it->answer);
            m_waiting.erase(it);
            answer(std::move(reply));
            return;
        }
        ADD_FAILURE() << "no request waits at " << nm::net::endpointPath(endpoint);
    }
    // Answers every waiting request to the endpoint with the same reply.
    void answerAll(Endpoint endpoint, const std::string& reply) {
        for (int n = waiting(endpoint); n > 0; --n) answer(endpoint, reply);
    }

private:
    struct Sent {
        Endpoint endpoint;
        std::string body;
        std::string tag;
    };
    struct Held {
        Endpoint endpoint;
        std::function<void(nm::HttpReply)> answer;
    };

    void take(nm::HttpClient::Exchange exchange) {
        std::string path = exchange.url.substr(exchange.url.rfind('/') + 1);
        auto endpoint = nm::net::endpointOfPath(path);
        if (!endpoint) {
            ADD_FAILURE() << "a request to an unknown address: " << exchange.url;
            return;
        }
        m_sent.push_back({*endpoint, exchange.body, exchange.tag});
        m_waiting.push_back({*endpoint, std::move(exchange.answer)});
    }

    nm::HttpClient& m_http;
    std::vector<Sent> m_sent;
    std::deque<Held> m_waiting;
};

}  // namespace nmtest
