#pragma once
// Password hashes: argon2id through libsodium, in libsodium's self-describing
// text form (the limits travel with each hash, so raising them later keeps
// every stored hash verifiable). The clear password is never kept or logged.
//
// Threading: any thread. Each call costs the configured work (about 0.1 s and
// 64 MiB at the interactive limits), so the HTTP layer runs them on a small
// pool of their own.
#include <cstddef>
#include <string>
#include <string_view>

namespace nm::service {

struct HashingCost {
    unsigned long long operations;
    std::size_t memoryBytes;
    static HashingCost interactive();  // libsodium's interactive limits
    static HashingCost minimal();      // the least argon2id allows: for tests only
};

class PasswordHasher {
public:
    explicit PasswordHasher(HashingCost cost) : m_cost(cost) {}
    // Throws std::runtime_error when the memory cannot be had.
    std::string hash(std::string_view password) const;
    bool verify(const std::string& hash, std::string_view password) const;

private:
    HashingCost m_cost;
};

}  // namespace nm::service
