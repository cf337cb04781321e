// The HTTP client's bookkeeping, the same on every host: requests counted,
// tickets made, interceptors served, replies carried to the UI thread. The
// transport (enqueue, cancel, the worker or the page's loop) is the host's.
#include "platform/HttpClient.h"

#include "platform/HttpRequest.h"

namespace nm {

bool Transfer::active() const { return m_ticket && !m_ticket->answered && !m_ticket->cancelled.load(); }

HttpClient::HttpClient(UiPoster toUiThread, Options options)
    : m_toUiThread(std::move(toUiThread)), m_options(options), m_link(std::make_shared<Link>()) {
    m_link->client = this;
}

Transfer HttpClient::post(std::string url, std::string body, std::string tag, Handler handler) {
    return Transfer(submit(std::move(url), std::move(body), std::move(tag), std::move(handler)));
}

void HttpClient::post(std::string url, std::string body, std::string tag) {
    submit(std::move(url), std::move(body), std::move(tag), nullptr);
}

std::shared_ptr<Transfer::Ticket> HttpClient::submit(std::string url, std::string body, std::string tag,
                                                     Handler handler) {
    auto r = std::make_unique<Request>();
    r->url = std::move(url);
    r->body = std::move(body);
    r->tag = std::move(tag);
    r->options = m_options;
    r->handler = std::move(handler);
    if (r->handler) {
        r->ticket = std::make_shared<Transfer::Ticket>();
        r->ticket->link = m_link;
    }
    std::shared_ptr<Transfer::Ticket> ticket = r->ticket;
    ++*m_pending;
    ++m_sent;
    if (m_interceptor) {
        auto held = std::make_shared<std::unique_ptr<Request>>(std::move(r));
        Exchange exchange{(*held)->url, (*held)->body, (*held)->tag, nullptr};
        exchange.answer = [this, held](HttpReply reply) {
            if (*held) deliver(std::move(*held), std::move(reply));
        };
        m_interceptor(std::move(exchange));
        return ticket;
    }
    enqueue(std::move(r));
    return ticket;
}

void HttpClient::deliver(std::unique_ptr<Request> request, HttpReply reply) {
    // The reply crosses to the UI thread; the request (and its handler) goes
    // with it, so that nothing of a screen is touched on the worker. A
    // cancelled request takes the same road, so that every request ends in
    // exactly one task and the pending count stays true; the handler is
    // skipped there, on the UI thread, where the Transfer is dropped.
    auto shared = std::shared_ptr<Request>(std::move(request));
    auto answer = std::make_shared<HttpReply>(std::move(reply));
    m_toUiThread([pending = m_pending, shared, answer] {
        Transfer::Ticket* ticket = shared->ticket.get();
        if (ticket && !ticket->cancelled.load()) {
            ticket->answered = true;
            shared->handler(*answer);
        }
        --*pending;
    });
    {
        std::lock_guard<std::mutex> lock(m_deliveryMutex);
        ++m_delivered;
    }
    m_deliveryChanged.notify_all();
}

long HttpClient::delivered() const {
    std::lock_guard<std::mutex> lock(m_deliveryMutex);
    return m_delivered;
}

}  // namespace nm
