#pragma once
// Metrics: what /metrics tells a Prometheus scraper, counted without locks
// on the request path: requests by endpoint and status, a latency histogram
// by endpoint, the depth of the store and hashing pools, and the refusals
// of the rate limits and of a full pool.
//
// Threading: any thread; every figure is an atomic.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "net/Protocol.h"

namespace nm::service {

class Metrics {
public:
    // The endpoints, then one row for everything else (404s, /healthz...).
    static constexpr std::size_t kOtherRow = net::kEndpoints.size();
    static constexpr std::size_t kRows = kOtherRow + 1;
    static std::size_t rowOf(const std::optional<net::Endpoint>& endpoint);

    void request(std::size_t row, int status, double seconds);
    std::atomic<std::int64_t> storeQueued{0};    // waiting for or running on a store worker
    std::atomic<std::int64_t> hashingQueued{0};  // the same for the hashing pool
    std::atomic<std::int64_t> inFlight{0};       // requests read and not yet answered
    std::atomic<std::uint64_t> poolRefusals{0};  // 503s of a full pool

    // The text exposition format, version 0.0.4.
    std::string text() const;

private:
    static constexpr std::array<int, 10> kStatuses = {200, 400, 403, 404, 405, 413, 429, 500, 503, 0};
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    struct Row {
        std::array<std::atomic<std::uint64_t>, kStatuses.size()> byStatus{};
        std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> byBucket{};  // the last is +Inf
        std::atomic<std::uint64_t> microseconds{0};
    };
    std::array<Row, kRows> m_rows{};
};

}  // namespace nm::service
