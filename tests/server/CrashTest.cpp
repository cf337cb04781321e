// Killed with SIGKILL in the middle of a backup burst, the service loses no
// day whose reply had arrived, and starts again on the same store.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "DayKeys.h"
#include "HttpTestClient.h"
#include "ServiceProcess.h"
#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "store/PostgresStore.h"
#include "store/SqliteStore.h"

namespace nm::service::testing {
namespace {

class ServiceCrash : public ::testing::TestWithParam<Backend> {};

TEST_P(ServiceCrash, EveryAcknowledgedDaySurvivesAKillDuringABackupBurst) {
    if (auto why = backendUnavailable(GetParam())) GTEST_SKIP() << *why;
    TempDir dir;
    std::string url;
    openFreshStore(GetParam(), dir, &url);  // creates the database and its schema
    std::vector<std::string> arguments =
        url.empty() ? std::vector<std::string>{"--data-dir", dir.path()}
                    : std::vector<std::string>{"--database", url};
    auto service = std::make_unique<ServiceProcess>(arguments);

    HttpTestClient setup(service->port());
    ASSERT_EQ(setup.post("/Adduser.ashx", "4,lan,Lan,secret").body, "Done");
    std::string userId = net::parseSignInReply(setup.post("/UserLogin.ashx", "4,lan,secret").body).userId;
    const std::vector<std::string> keys = consecutiveDayKeys(3650);
    std::string index;
    for (const auto& key : keys) index += key + ",";
    std::string dataId = setup.post("/setUserData.ashx", net::backupHeaderBody(userId, index)).body;
    ASSERT_EQ(dataId.size(), 14u);

    auto valueOf = [](std::size_t i) { return "|note " + std::to_string(i) + "|||||||"; };
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> acknowledged{0};
    std::atomic<int> finished{0};
    std::mutex mutex;
    std::vector<std::size_t> stored;
    std::vector<std::thread> senders;
    for (int t = 0; t < 8; ++t) {
        senders.emplace_back([&, port = service->port()] {
            try {
                HttpTestClient client(port);
                for (std::size_t i; (i = next++) < keys.size();) {
                    HttpReply reply = client.post("/setUserNote.ashx",
                                                  net::dayBackupBody(dataId, valueOf(i), keys[i]));
                    if (reply.status != 200) continue;
                    std::lock_guard lock(mutex);
                    stored.push_back(i);
                    ++acknowledged;
                }
            } catch (const std::exception&) {
                // The service was killed under us.
            }
            ++finished;
        });
    }
    while (acknowledged.load() < 300 && finished.load() < 8) std::this_thread::yield();
    service->stop(SIGKILL);
    for (auto& sender : senders) sender.join();
    ASSERT_LT(stored.size(), keys.size()) << "the burst ended before the kill";

    {
        std::unique_ptr<Store> store;
        if (url.empty()) {
            store = std::make_unique<SqliteStore>(dir.path() + "/service.db", 1);
        } else {
            store = std::make_unique<PostgresStore>(url, 1);
        }
        std::optional<Handle> handle = store->findHandle(dataId, 0);
        ASSERT_TRUE(handle);
        std::map<std::string, std::string> days;
        for (auto& day : store->daysOf(handle->backupId)) days[day.dayKey] = day.value;
        for (std::size_t i : stored) EXPECT_EQ(days[keys[i]], valueOf(i)) << keys[i];
    }

    // And the service comes back on the same store.
    service = std::make_unique<ServiceProcess>(arguments);
    HttpTestClient again(service->port());
    EXPECT_EQ(again.post("/HandlerGetCH.ashx", "4").body, "0|");
    EXPECT_TRUE(WIFEXITED(service->stop(SIGTERM)));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ServiceCrash, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, ServiceCrash, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
