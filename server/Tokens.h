#pragma once
// Random identifiers handed to clients: session tokens and data ids, drawn
// uniformly from [A-Za-z0-9] (62 letters, about 5.95 bits each), never '|'
// or ',', so they travel in any body or reply unchanged.
//
// Threading: any thread.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace nm::service {

class TokenSource {
public:
    virtual ~TokenSource() = default;
    virtual std::string next(std::size_t length) = 0;
};

// libsodium's randombytes: what the service uses.
class SecureTokenSource final : public TokenSource {
public:
    std::string next(std::size_t length) override;
};

// A seeded generator, so tests are repeatable.
class SeededTokenSource final : public TokenSource {
public:
    explicit SeededTokenSource(std::uint64_t seed) : m_engine(seed) {}
    std::string next(std::size_t length) override;

private:
    std::mutex m_mutex;
    std::mt19937_64 m_engine;
};

inline constexpr char kTokenAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t kTokenAlphabetSize = sizeof kTokenAlphabet - 1;

}  // namespace nm::service
