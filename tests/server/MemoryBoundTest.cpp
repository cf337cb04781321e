// Eight restores of a large backup at once keep the service within the
// memory bound the README states: 80 MiB (the store, the threads, and one
// argon2id hash at a time, as here) and 1 MiB for each restore being sent,
// well below one of the 6.4 MB replies each: they are sent a page at a time.
#include <gtest/gtest.h>

#include "support/Sanitizers.h"

#include <fstream>
#include <future>
#include <thread>

#include "DayKeys.h"
#include "HttpTestClient.h"
#include "ServiceProcess.h"
#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

class MemoryBound : public ::testing::TestWithParam<Backend> {};

// The most the process has held resident, in bytes.
std::size_t peakResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    }
    return 0;
}

TEST_P(MemoryBound, EightRestoresOfALargeBackupAtOnceStayWithinTheBound) {
    if (auto why = backendUnavailable(GetParam())) GTEST_SKIP() << *why;
    constexpr int kAccounts = 8;
    constexpr int kDays = 400;
    TempDir dir;
    std::string url;
    // Eight accounts, each with a complete backup of 400 days of four full
    // notes (16 KB a day, 6.4 MB a restore), written straight to the store.
    const std::vector<std::string> keys = consecutiveDayKeys(kDays);
    std::string index;
    for (const auto& key : keys) index += key + ",";
    const std::string note(4000, 'n');
    const std::string value = "|" + note + "|" + note + "|||" + note + "|" + note + "||";
    {
        auto store = openFreshStore(GetParam(), dir, &url);
        PasswordHasher hasher{HashingCost::minimal()};
        std::string hash = hasher.hash("pw");
        std::vector<std::thread> writers;
        for (int a = 0; a < kAccounts; ++a) {
            ASSERT_TRUE(store->createAccount("u" + std::to_string(a), "U", hash, 1));
            std::int64_t accountId = store->findAccount("u" + std::to_string(a))->id;
            std::int64_t backup = store->createBackup(accountId, index, keys, "", 1);
            writers.emplace_back([&, backup] {
                for (const auto& key : keys) store->addDay(backup, key, value);
            });
        }
        for (auto& writer : writers) writer.join();
    }
    std::vector<std::string> arguments = url.empty() ? std::vector<std::string>{"--data-dir", dir.path()}
                                                     : std::vector<std::string>{"--database", url};
    ServiceProcess service(arguments);
    std::size_t idle = peakResidentBytes(service.pid());

    std::vector<std::string> dataIds;
    for (int a = 0; a < kAccounts; ++a) {
        HttpTestClient client(service.port());
        std::string userId = net::parseSignInReply(
                                 client.post("/UserLogin.ashx", "4,u" + std::to_string(a) + ",pw").body)
                                 .userId;
        dataIds.push_back(net::parseRestoreHeaderReply(client.post("/getUserData.ashx", userId).body).dataId);
    }
    std::vector<std::future<std::size_t>> restores;
    for (const std::string& dataId : dataIds) {
        restores.push_back(std::async(std::launch::async, [&service, dataId] {
            HttpTestClient client(service.port());
            return net::parseRestoredDays(client.post("/getUserNote.ashx", dataId).body).size();
        }));
    }
    for (auto& restore : restores) EXPECT_EQ(restore.get(), static_cast<std::size_t>(kDays));

    const std::size_t bound = (80 + kAccounts) * std::size_t{1024 * 1024};
    std::size_t peak = peakResidentBytes(service.pid());
    // A service built with ThreadSanitizer keeps shadow memory several times
    // its own: there the restores still run (for their races), but the bound
    // says nothing.
    if (!kUnderThreadSanitizer) {
        EXPECT_LT(peak, bound) << "idle " << idle / 1024 << " KiB, peak " << peak / 1024 << " KiB";
    }
    std::printf("memory: idle %zu KiB, peak %zu KiB, bound %zu KiB\n", idle / 1024, peak / 1024, bound / 1024);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, MemoryBound, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, MemoryBound, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
