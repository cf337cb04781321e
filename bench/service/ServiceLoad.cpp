// Load tools for bench/service/service-bench.sh, one per figure the script
// prints (every loop is bounded in count and time, loopback only):
//   seed-chat DIR N          N chat messages into the SQLite store under DIR
//   poll PORT CLIENTS SECONDS INTERVAL
//                            keep-alive clients each asking for the chat list
//                            every INTERVAL seconds; latency and starvation
//   burst PORT DAYS CONNECTIONS
//                            sign up and in, one backup of DAYS days sent over
//                            CONNECTIONS connections, then a restore that must
//                            give back every day
//   raw-sqlite DIR ROWS PER  SQLite's own insert rate for the same rows, PER rows
//                            to a synced transaction (what one group commit of
//                            PER clients can gather)
//   hash-rate SECONDS        argon2id verifications per second on one core, at
//                            the service's cost
//   sign-up PORT EMAIL PW    creates the account the sign-in load uses
#include <sodium.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <utility>  // before Asio: its awaitable.hpp needs std::exchange
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DayKeys.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "Passwords.h"
#include "store/SqliteStore.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

http::request<http::string_body> postRequest(const std::string& path, std::string body) {
    http::request<http::string_body> request{http::verb::post, path, 11};
    request.set(http::field::host, "127.0.0.1");
    request.body() = std::move(body);
    request.prepare_payload();
    return request;
}

std::string dayValue(int i) {
    return std::string(i % 2 ? "true" : "false") + "|symptom " + std::to_string(i) +
           "|calm|36.60|52.40|iron|a note for day " + std::to_string(i) + "|2|";
}

// --- seed-chat -------------------------------------------------------------

int seedChat(const std::string& dir, int count) {
    nm::service::SqliteStore store(dir + "/service.db", 1);
    std::int64_t now = std::time(nullptr);
    for (int i = 0; i < count; ++i) {
        store.addChat({"Mai " + std::to_string(i % 7), "Good morning everyone, day " + std::to_string(i) +
                                                            " of the waiting",
                       now - (count - i) * 60});
    }
    return 0;
}

// --- poll ------------------------------------------------------------------

struct PollClient {
    std::vector<double> latencies;  // milliseconds
    int errors = 0;
};

asio::awaitable<void> pollLoop(tcp::endpoint endpoint, PollClient& client, Clock::time_point start,
                               Clock::time_point end, std::chrono::milliseconds interval) {
    auto executor = co_await asio::this_coro::executor;
    beast::tcp_stream stream(executor);
    beast::flat_buffer buffer;
    asio::steady_timer timer(executor);
    try {
        co_await stream.async_connect(endpoint, asio::use_awaitable);
        stream.socket().set_option(tcp::no_delay(true));
        for (auto due = start; due < end; due += interval) {
            timer.expires_at(due);
            co_await timer.async_wait(asio::use_awaitable);
            auto request = postRequest("/HandlerGetCH.ashx", "4");
            auto sent = Clock::now();
            co_await http::async_write(stream, request, asio::use_awaitable);
            http::response<http::string_body> response;
            co_await http::async_read(stream, buffer, response, asio::use_awaitable);
            if (response.result_int() != 200 || response.body().empty()) ++client.errors;
            client.latencies.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        }
    } catch (const std::exception&) {
        ++client.errors;
    }
}

int poll(unsigned short port, int clients, int seconds, double intervalSeconds) {
    asio::io_context io;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    std::vector<PollClient> results(static_cast<std::size_t>(clients));
    auto interval = std::chrono::milliseconds(static_cast<int>(intervalSeconds * 1000));
    auto begin = Clock::now() + std::chrono::milliseconds(500);
    auto end = begin + std::chrono::seconds(seconds);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> offset(0, static_cast<int>(interval.count()) - 1);
    for (int i = 0; i < clients; ++i) {
        auto start = begin + std::chrono::milliseconds(offset(random));
        asio::co_spawn(io, pollLoop(endpoint, results[static_cast<std::size_t>(i)], start, end, interval),
                       asio::detached);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) threads.emplace_back([&] { io.run(); });
    io.run();
    for (auto& thread : threads) thread.join();

    std::vector<double> all;
    int errors = 0;
    std::size_t fewest = SIZE_MAX, most = 0;
    for (const auto& client : results) {
        all.insert(all.end(), client.latencies.begin(), client.latencies.end());
        errors += client.errors;
        fewest = std::min(fewest, client.latencies.size());
        most = std::max(most, client.latencies.size());
    }
    std::size_t expected = static_cast<std::size_t>(seconds / intervalSeconds);
    std::printf("poll clients=%d interval=%.1fs seconds=%d answered=%zu errors=%d "
                "per_client_min=%zu per_client_max=%zu expected_per_client~%zu "
                "p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n",
                clients, intervalSeconds, seconds, all.size(), errors, fewest, most, expected,
                percentile(all, 0.5), percentile(all, 0.99), percentile(all, 1.0));
    return errors == 0 ? 0 : 1;
}

// --- burst -----------------------------------------------------------------

std::string callSync(tcp::socket& socket, beast::flat_buffer& buffer, const std::string& path,
                     const std::string& body) {
    auto request = postRequest(path, body);
    http::write(socket, request);
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    return response.body();
}

asio::awaitable<void> sendDays(tcp::endpoint endpoint, const std::string& dataId,
                               const std::vector<std::string>& keys, std::atomic<std::size_t>& next,
                               std::atomic<int>& stored) {
    auto executor = co_await asio::this_coro::executor;
    beast::tcp_stream stream(executor);
    beast::flat_buffer buffer;
    co_await stream.async_connect(endpoint, asio::use_awaitable);
    stream.socket().set_option(tcp::no_delay(true));
    for (std::size_t i; (i = next++) < keys.size();) {
        auto request = postRequest("/setUserNote.ashx",
                                   nm::net::dayBackupBody(dataId, dayValue(static_cast<int>(i)), keys[i]));
        co_await http::async_write(stream, request, asio::use_awaitable);
        http::response<http::string_body> response;
        co_await http::async_read(stream, buffer, response, asio::use_awaitable);
        if (response.result_int() == 200) ++stored;
    }
}

int burst(unsigned short port, int days, int connections) {
    asio::io_context io;
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    tcp::socket socket(io);
    socket.connect(endpoint);
    beast::flat_buffer buffer;
    std::string email = "bench" + std::to_string(std::time(nullptr)) + "@example.org";
    callSync(socket, buffer, "/Adduser.ashx", nm::net::accountCreationBody(email, "Bench", "pw"));
    auto signIn = nm::net::parseSignInReply(callSync(socket, buffer, "/UserLogin.ashx",
                                                     nm::net::signInBody(email, "pw")));
    auto keys = nm::service::testing::consecutiveDayKeys(days);
    std::string index;
    for (const auto& key : keys) index += key + ",";
    std::string dataId =
        callSync(socket, buffer, "/setUserData.ashx", nm::net::backupHeaderBody(signIn.userId, index));

    std::atomic<std::size_t> next{0};
    std::atomic<int> stored{0};
    auto started = Clock::now();
    // Each client on a thread of its own (up to eight), as phones would be.
    asio::io_context sending;
    for (int c = 0; c < connections; ++c) {
        asio::co_spawn(sending, sendDays(endpoint, dataId, keys, next, stored), asio::detached);
    }
    std::vector<std::thread> threads;
    for (int t = 1; t < std::min(connections, 8); ++t) threads.emplace_back([&] { sending.run(); });
    sending.run();
    for (auto& thread : threads) thread.join();
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    auto header = nm::net::parseRestoreHeaderReply(
        callSync(socket, buffer, "/getUserData.ashx", nm::net::restoreHeaderBody(signIn.userId)));
    auto restored = nm::net::parseRestoredDays(
        callSync(socket, buffer, "/getUserNote.ashx", nm::net::restoreDaysBody(header.dataId)));
    int same = 0;
    for (std::size_t i = 0; i < restored.size() && i < keys.size(); ++i) {
        same += restored[i].dayKey == keys[i] && restored[i].value == dayValue(static_cast<int>(i));
    }
    std::printf("burst days=%d connections=%d stored=%d restored_equal=%d seconds=%.3f days_per_s=%.0f\n",
                days, connections, stored.load(), same, seconds, days / seconds);
    return stored.load() == days && same == days ? 0 : 1;
}

// --- raw-sqlite ------------------------------------------------------------

int rawSqlite(const std::string& dir, int rows, int perTransaction) {
    std::string path = dir + "/raw.db";
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE days(backup_id INTEGER, day_key TEXT, value TEXT, "
                     "PRIMARY KEY(backup_id, day_key))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO days VALUES (1, ?, ?)", -1, &insert, nullptr);
    auto keys = nm::service::testing::consecutiveDayKeys(rows);
    auto started = Clock::now();
    for (int i = 0; i < rows;) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int n = 0; n < perTransaction && i < rows; ++n, ++i) {
            std::string value = dayValue(i);
            sqlite3_bind_text(insert, 1, keys[static_cast<std::size_t>(i)].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::printf("raw-sqlite rows=%d per_transaction=%d seconds=%.3f rows_per_s=%.0f\n", rows,
                perTransaction, seconds, rows / seconds);
    return 0;
}

// --- hash-rate -------------------------------------------------------------

int hashRate(double seconds) {
    if (sodium_init() < 0) return 1;
    nm::service::PasswordHasher hasher(nm::service::HashingCost::interactive());
    std::string hash = hasher.hash("pw");
    int count = 0;
    auto started = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        if (!hasher.verify(hash, "pw")) return 1;
        ++count;
        elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    }
    std::printf("hash-rate verifications=%d seconds=%.3f per_s=%.2f\n", count, elapsed, count / elapsed);
    return 0;
}

// --- sign-up ---------------------------------------------------------------

int signUp(unsigned short port, const std::string& email, const std::string& password) {
    asio::io_context io;
    tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    beast::flat_buffer buffer;
    std::string reply =
        callSync(socket, buffer, "/Adduser.ashx", nm::net::accountCreationBody(email, "Bench", password));
    return reply == "Done" || reply == "Exist" ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    raiseDescriptorLimit();
    std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() == 3 && a[0] == "seed-chat") return seedChat(a[1], std::stoi(a[2]));
        if (a.size() == 5 && a[0] == "poll") {
            return poll(static_cast<unsigned short>(std::stoi(a[1])), std::stoi(a[2]), std::stoi(a[3]),
                        std::stod(a[4]));
        }
        if (a.size() == 4 && a[0] == "burst") {
            return burst(static_cast<unsigned short>(std::stoi(a[1])), std::stoi(a[2]), std::stoi(a[3]));
        }
        if (a.size() == 4 && a[0] == "raw-sqlite") return rawSqlite(a[1], std::stoi(a[2]), std::stoi(a[3]));
        if (a.size() == 2 && a[0] == "hash-rate") return hashRate(std::stod(a[1]));
        if (a.size() == 4 && a[0] == "sign-up") {
            return signUp(static_cast<unsigned short>(std::stoi(a[1])), a[2], a[3]);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nm_service_load: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: see the comment at the top of ServiceLoad.cpp\n");
    return 2;
}
