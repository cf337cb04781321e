#pragma once
// What the service tests share: a store of either kind in a fresh place, and
// a Service over it with a manual clock, seeded tokens and the cheapest
// argon2id, plus the steps of the app's conversations (sign up and in,
// back up days) as one-liners.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Clock.h"
#include "Passwords.h"
#include "Service.h"
#include "Tokens.h"
#include "net/Protocol.h"
#include "store/Store.h"

namespace nm::service::testing {

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A fresh store: a new SQLite file, or a new PostgreSQL database on the
// shared throw-away cluster. `url` receives the database address (empty for
// SQLite) so that a test can open the same store again.
std::unique_ptr<Store> openFreshStore(Backend backend, const TempDir& dir, std::string* url = nullptr);
// The same store again, through connections of its own (another instance).
std::unique_ptr<Store> openStoreAgain(const TempDir& dir, const std::string& url);
// Why the backend cannot be tested on this machine, if so (a test skips).
std::optional<std::string> backendUnavailable(Backend backend);

inline constexpr char kHome[] = "198.51.100.7";
inline constexpr char kElsewhere[] = "203.0.113.50";

class ServiceTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;

    Reply call(net::Endpoint endpoint, std::string_view body, const std::string& address = kHome) {
        return service->handle(endpoint, body, address);
    }
    // Creates the account and signs in; returns the user id (session token).
    std::string signUpAndIn(const std::string& email = "lan@example.org",
                            const std::string& name = "Lan", const std::string& password = "secret",
                            const std::string& address = kHome);
    // The backup header's data id for `index`.
    std::string startBackup(const std::string& userId, const std::string& index,
                            const std::string& address = kHome);
    // The restore header reply, then the restored (key, value) pairs.
    std::vector<std::pair<std::string, std::string>> restore(const std::string& userId,
                                                             const std::string& address = kHome);

    TempDir dir;
    std::string storeUrl;  // empty for SQLite
    std::unique_ptr<Store> store;
    ManualClock clock;
    SeededTokenSource tokens{20260101};
    PasswordHasher hasher{HashingCost::minimal()};
    ServiceLimits limits;
    std::unique_ptr<Service> service;
};

}  // namespace nm::service::testing
