#include "Metrics.h"

#include <cstdio>

namespace nm::service {

std::size_t Metrics::rowOf(const std::optional<net::Endpoint>& endpoint) {
    return endpoint ? static_cast<std::size_t>(*endpoint) : kOtherRow;
}

void Metrics::request(std::size_t row, int status, double seconds) {
    Row& r = m_rows[row < kRows ? row : kOtherRow];
    std::size_t s = 0;
    while (s + 1 < kStatuses.size() && kStatuses[s] != status) ++s;
    r.byStatus[s].fetch_add(1, std::memory_order_relaxed);
    std::size_t b = 0;
    while (b < kBuckets.size() && seconds > kBuckets[b]) ++b;
    r.byBucket[b].fetch_add(1, std::memory_order_relaxed);
    r.microseconds.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string Metrics::text() const {
    auto nameOf = [](std::size_t row) {
        return row == kOtherRow ? std::string("other")
                                : std::string(net::endpointPath(static_cast<net::Endpoint>(row)));
    };
    std::string out;
    char line[256];
    out += "# HELP ninemoons_requests_total Requests answered, by endpoint and status.\n"
           "# TYPE ninemoons_requests_total counter\n";
    for (std::size_t row = 0; row < kRows; ++row) {
        for (std::size_t s = 0; s < kStatuses.size(); ++s) {
            auto count = m_rows[row].byStatus[s].load(std::memory_order_relaxed);
            if (count == 0) continue;
            std::string status = kStatuses[s] ? std::to_string(kStatuses[s]) : "other";
            std::snprintf(line, sizeof line, "ninemoons_requests_total{endpoint=\"%s\",status=\"%s\"} %llu\n",
                          nameOf(row).c_str(), status.c_str(), static_cast<unsigned long long>(count));
            out += line;
        }
    }
    out += "# HELP ninemoons_request_seconds Time from a request's last byte to its reply.\n"
           "# TYPE ninemoons_request_seconds histogram\n";
    for (std::size_t row = 0; row < kRows; ++row) {
        const Row& r = m_rows[row];
        std::uint64_t cumulative = 0;
        std::string name = nameOf(row);
        for (std::size_t b = 0; b <= kBuckets.size(); ++b) {
            cumulative += r.byBucket[b].load(std::memory_order_relaxed);
            std::string bound = b < kBuckets.size() ? std::to_string(kBuckets[b]) : "+Inf";
            std::snprintf(line, sizeof line, "ninemoons_request_seconds_bucket{endpoint=\"%s\",le=\"%s\"} %llu\n",
                          name.c_str(), bound.c_str(), static_cast<unsigned long long>(cumulative));
            out += line;
        }
        std::snprintf(line, sizeof line,
                      "ninemoons_request_seconds_sum{endpoint=\"%s\"} %.6f\n"
                      "ninemoons_request_seconds_count{endpoint=\"%s\"} %llu\n",
                      name.c_str(), static_cast<double>(r.microseconds.load()) / 1e6, name.c_str(),
                      static_cast<unsigned long long>(cumulative));
        out += line;
    }
    std::uint64_t limited = 0;
    for (const Row& r : m_rows) limited += r.byStatus[6].load(std::memory_order_relaxed);
    char tail[1024];
    std::snprintf(tail, sizeof tail,
                  "# HELP ninemoons_store_pool_depth Requests waiting for or holding a store worker.\n"
                  "# TYPE ninemoons_store_pool_depth gauge\nninemoons_store_pool_depth %lld\n"
                  "# HELP ninemoons_hashing_pool_depth Sign-ins waiting for or holding a hashing thread.\n"
                  "# TYPE ninemoons_hashing_pool_depth gauge\nninemoons_hashing_pool_depth %lld\n"
                  "# HELP ninemoons_rate_limit_refusals_total Requests refused by a rate limit.\n"
                  "# TYPE ninemoons_rate_limit_refusals_total counter\n"
                  "ninemoons_rate_limit_refusals_total %llu\n"
                  "# HELP ninemoons_pool_refusals_total Requests turned away because a pool was full.\n"
                  "# TYPE ninemoons_pool_refusals_total counter\nninemoons_pool_refusals_total %llu\n",
                  static_cast<long long>(storeQueued.load()), static_cast<long long>(hashingQueued.load()),
                  static_cast<unsigned long long>(limited),
                  static_cast<unsigned long long>(poolRefusals.load()));
    out += tail;
    return out;
}

}  // namespace nm::service
