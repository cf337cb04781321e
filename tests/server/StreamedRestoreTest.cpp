// A restore reply goes out a page at a time from the store: it arrives as
// the same bytes a reply built whole would be, a backup replaced or changed
// while it is sent cuts it off visibly, and the idle deadline cuts off a
// reader that stops reading, never one that is only slow.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "DayKeys.h"
#include "HttpTestClient.h"
#include "RunningServer.h"
#include "ServiceTestSupport.h"
#include "model/DayFormat.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

namespace asio = boost::asio;
using net::Endpoint;
using tcp = asio::ip::tcp;

// The reply as it was built whole before it was sent in pages.
std::string wholeReply(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    std::string reply;
    for (std::size_t i = 0; i < keys.size(); ++i) net::appendRestoredDay(reply, keys[i], dayFieldViewsOf(values[i]));
    return reply;
}

// One request over a socket with a small receive buffer, read as slowly as
// the test likes, so that the service's writes wait on it.
class SlowReader {
public:
    SlowReader(unsigned short port, const std::string& path, const std::string& body) : m_socket(m_io) {
        m_socket.open(tcp::v4());
        m_socket.set_option(asio::socket_base::receive_buffer_size(32 * 1024));
        m_socket.connect({asio::ip::make_address("127.0.0.1"), port});
        std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
        asio::write(m_socket, asio::buffer(request));
    }

    // Reads until `bodyBytes` of the body are in, or the connection ends;
    // false when it ended.
    bool readTo(std::size_t bodyBytes) {
        char buffer[64 * 1024];
        while (!m_ended && (!m_length || m_body.size() < bodyBytes)) {
            boost::system::error_code error;
            std::size_t n = m_socket.read_some(asio::buffer(buffer), error);
            if (error) {
                m_ended = true;
                break;
            }
            if (m_length) {
                m_body.append(buffer, n);
                continue;
            }
            m_head.append(buffer, n);
            std::size_t end = m_head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            m_body = m_head.substr(end + 4);
            m_head.resize(end + 2);
            std::size_t field = m_head.find("Content-Length: ");
            m_length = field == std::string::npos ? 0 : std::stoull(m_head.substr(field + 16));
        }
        return !m_ended;
    }
    void readAll() { readTo(m_length.value_or(SIZE_MAX)); }

    const std::string& head() const { return m_head; }
    std::size_t length() const { return m_length.value_or(0); }
    const std::string& body() const { return m_body; }

private:
    asio::io_context m_io;
    tcp::socket m_socket;
    std::string m_head;
    std::string m_body;
    std::optional<std::size_t> m_length;
    bool m_ended = false;
};

constexpr char kLoopback[] = "127.0.0.1";

class StreamedRestore : public ServiceTest {
protected:
    void SetUp() override {
        limits.restorePageDays = 4;
        ServiceTest::SetUp();
    }

    // A complete backup of `count` days, each of `value` (varied by day),
    // written straight to the store by eight writers at once; returns the
    // restore's data id.
    std::string backUpDirectly(int count, const std::string& value) {
        userId = signUpAndIn("lan@example.org", "Lan", "secret", kLoopback);
        keys = consecutiveDayKeys(count);
        std::string index;
        for (const auto& key : keys) index += key + ",";
        std::string uploadId = startBackup(userId, index, kLoopback);
        backupId = store->findHandle(uploadId, clock.now())->backupId;
        values.clear();
        for (int i = 0; i < count; ++i) values.push_back(std::to_string(i) + value);
        std::vector<std::thread> writers;
        for (int w = 0; w < 8; ++w) {
            writers.emplace_back([&, w] {
                for (int i = w; i < count; i += 8) store->addDay(backupId, keys[i], values[i]);
            });
        }
        for (auto& writer : writers) writer.join();
        Reply header = call(Endpoint::RestoreHeader, net::restoreHeaderBody(userId), kLoopback);
        return net::parseRestoreHeaderReply(header.body).dataId;
    }

    std::string userId;
    std::int64_t backupId = 0;
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

// Four notes of 4,000 characters: 16 KB a day.
const std::string kLargeDay = [] {
    const std::string note(4000, 'n');
    return "|" + note + "|" + note + "|||" + note + "|" + note + "||";
}();

TEST_P(StreamedRestore, ARestoreOfManyPagesArrivesAsTheWholeReplyWithItsLengthToldFirst) {
    std::string dataId = backUpDirectly(50, "|a note|calm|36.60|52.40|iron|ghi ch\xC3\xBA|2|");
    RunningServer server(*service, HttpSettings{});
    HttpTestClient client(server.port());
    HttpReply reply = client.post("/getUserNote.ashx", dataId);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, wholeReply(keys, values));
    EXPECT_EQ(reply.headers["Content-Length"], std::to_string(reply.body.size()));
    EXPECT_EQ(reply.headers.count("Transfer-Encoding"), 0u);
    // The connection goes on to the next request.
    EXPECT_EQ(client.post("/HandlerGetCH.ashx", "4").body, "0|");
}

TEST_P(StreamedRestore, ABackupChangedWhileItsRestoreIsSentCutsTheReplyShortOfItsLength) {
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        // Of the same length: only the revision can tell.
        {"a day of it sent again with another value",
         [this] {
             std::string other = values.back();
             std::replace(other.begin(), other.end(), 'n', 'm');
             store->addDay(backupId, keys.back(), other);
         }},
        {"a newer backup completed, which removes it",
         [this] {
             std::int64_t account = store->findSession(userId)->accountId;
             std::int64_t newer = store->createBackup(account, "5-3-2016,", {"5-3-2016"}, "", clock.now());
             ASSERT_EQ(store->addDay(newer, "5-3-2016", "||||||||"), DayOutcome::Completed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // 8 MB: more than the sockets' buffers can take while the reader waits.
        std::string dataId = backUpDirectly(500, kLargeDay);
        RunningServer server(*service, HttpSettings{});
        SlowReader reader(server.port(), "/getUserNote.ashx", dataId);
        ASSERT_TRUE(reader.readTo(64 * 1024));
        ASSERT_GT(reader.length(), 4u << 20);
        c.make();
        reader.readAll();
        EXPECT_LT(reader.body().size(), reader.length());
        EXPECT_EQ(reader.body(), wholeReply(keys, values).substr(0, reader.body().size()));
    }
}

TEST_P(StreamedRestore, TheIdleDeadlineCutsOffAReaderThatStopsNotOneThatIsSlow) {
    std::string dataId = backUpDirectly(500, kLargeDay);
    const std::string whole = wholeReply(keys, values);
    HttpSettings settings;
    settings.idleTimeout = std::chrono::milliseconds(300);
    RunningServer server(*service, settings);
    {
        // A megabyte every 100 ms: never idle for the deadline, and longer
        // than it in all.
        SlowReader reader(server.port(), "/getUserNote.ashx", dataId);
        auto started = std::chrono::steady_clock::now();
        bool open = true;
        for (std::size_t read = 1 << 20; open && read < whole.size(); read += 1 << 20) {
            open = reader.readTo(read);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        reader.readAll();
        EXPECT_GT(std::chrono::steady_clock::now() - started, 2 * settings.idleTimeout);
        EXPECT_EQ(reader.length(), whole.size());
        EXPECT_TRUE(reader.body() == whole) << reader.body().size() << " of " << whole.size() << " bytes";
    }
    {
        // Stops for three deadlines after the first 64 KB.
        SlowReader reader(server.port(), "/getUserNote.ashx", dataId);
        ASSERT_TRUE(reader.readTo(64 * 1024));
        std::this_thread::sleep_for(3 * settings.idleTimeout);
        reader.readAll();
        EXPECT_EQ(reader.length(), whole.size());
        EXPECT_LT(reader.body().size(), whole.size());
    }
}

TEST_P(StreamedRestore, ARestoreHoldsItsPlaceAmongThoseInFlightUntilItsLastPageIsOut) {
    ASSERT_EQ(limits.restoresPerAccount, 2);
    std::string dataId = backUpDirectly(20, "||||||||");
    Reply first = call(Endpoint::RestoreDays, dataId, kLoopback);
    Reply second = call(Endpoint::RestoreDays, dataId, kLoopback);
    ASSERT_TRUE(first.stream && second.stream);
    EXPECT_EQ(call(Endpoint::RestoreDays, dataId, kLoopback).status, 503);
    // Read to its end, the reply frees its place.
    while (first.body.size() < first.stream->length()) ASSERT_TRUE(first.stream->next(first.body));
    EXPECT_EQ(first.body, wholeReply(keys, values));
    first.stream.reset();
    EXPECT_EQ(call(Endpoint::RestoreDays, dataId, kLoopback).status, 200);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StreamedRestore, ::testing::Values(Backend::Sqlite), backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, StreamedRestore, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace nm::service::testing
