// Several service processes on one PostgreSQL database are one service: a
// session made on one works on the other, a backup sent through one
// restores through the other, chat posted to either shows on both, and an
// instance killed mid-backup loses nothing that it acknowledged, while the
// other finishes the backup without doubling a day.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "DayKeys.h"
#include "HttpTestClient.h"
#include "ServiceProcess.h"
#include "ServiceTestSupport.h"
#include "net/Replies.h"
#include "net/Requests.h"

namespace nm::service::testing {
namespace {

class Instances : public ::testing::TestWithParam<Backend> {};

std::string dayValueOf(std::size_t i) { return "|day " + std::to_string(i) + "|||||||"; }

TEST_P(Instances, TwoInstancesOnOneDatabaseServeOneUserAndSurviveTheLossOfEither) {
    if (auto why = backendUnavailable(GetParam())) GTEST_SKIP() << *why;
    TempDir dir;
    std::string url;
    openFreshStore(GetParam(), dir, &url);
    ASSERT_FALSE(url.empty());
    ServiceProcess first({"--database", url});
    auto second = std::make_unique<ServiceProcess>(std::vector<std::string>{"--database", url});

    HttpTestClient one(first.port());
    HttpTestClient two(second->port());
    ASSERT_EQ(one.post("/Adduser.ashx", "4,lan@example.org,Lan,secret").body, "Done");
    EXPECT_EQ(two.post("/Adduser.ashx", "4,LAN@example.org,Lan,other").body, "Exist");
    std::string userId =
        net::parseSignInReply(one.post("/UserLogin.ashx", "4,lan@example.org,secret").body).userId;
    ASSERT_FALSE(userId.empty());

    // Chat posted to either instance shows on both.
    EXPECT_EQ(one.post("/SendChat.ashx", "4|Lan|from one").status, 200);
    EXPECT_EQ(two.post("/SendChat.ashx", "4|Mai|from two").status, 200);
    for (HttpTestClient* client : {&one, &two}) {
        auto messages = net::parseChatListReply(client->post("/HandlerGetCH.ashx", "4").body).messages;
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, "from two");
        EXPECT_EQ(messages[1].text, "from one");
    }

    // A backup started through the second instance, which is killed halfway.
    const std::vector<std::string> keys = consecutiveDayKeys(600);
    std::string index;
    for (const auto& key : keys) index += key + ",";
    std::string dataId = two.post("/setUserData.ashx", net::backupHeaderBody(userId, index)).body;
    ASSERT_EQ(dataId.size(), 14u) << dataId;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> acknowledged{0};
    std::mutex mutex;
    std::set<std::size_t> stored;
    std::vector<std::thread> senders;
    for (int t = 0; t < 6; ++t) {
        senders.emplace_back([&, port = second->port()] {
            try {
                HttpTestClient client(port);
                for (std::size_t i; (i = next++) < keys.size();) {
                    if (client.post("/setUserNote.ashx", net::dayBackupBody(dataId, dayValueOf(i), keys[i])).body !=
                        "Done") {
                        continue;
                    }
                    std::lock_guard lock(mutex);
                    stored.insert(i);
                    ++acknowledged;
                }
            } catch (const std::exception&) {
                // The instance was killed under us.
            }
        });
    }
    while (acknowledged.load() < 150 && next.load() < keys.size()) std::this_thread::yield();
    second->stop(SIGKILL);
    for (auto& sender : senders) sender.join();
    ASSERT_LT(stored.size(), keys.size()) << "the backup ended before the kill";

    // The first instance takes the same data id and finishes the backup.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (stored.count(i)) continue;
        ASSERT_EQ(one.post("/setUserNote.ashx", net::dayBackupBody(dataId, dayValueOf(i), keys[i])).body, "Done")
            << keys[i];
    }
    // And restores it: every day once, in index order.
    auto header = net::parseRestoreHeaderReply(one.post("/getUserData.ashx", userId).body);
    ASSERT_EQ(header.kind, net::RestoreHeaderReply::Kind::Accepted);
    auto days = net::parseRestoredDays(one.post("/getUserNote.ashx", header.dataId).body);
    ASSERT_EQ(days.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(days[i].dayKey, keys[i]);
        EXPECT_EQ(days[i].value, dayValueOf(i));
    }

    // A new second instance knows the session made on the first.
    second = std::make_unique<ServiceProcess>(std::vector<std::string>{"--database", url});
    HttpTestClient again(second->port());
    auto restoredThere = net::parseRestoreHeaderReply(again.post("/getUserData.ashx", userId).body);
    EXPECT_EQ(restoredThere.kind, net::RestoreHeaderReply::Kind::Accepted);
    EXPECT_EQ(net::parseRestoredDays(again.post("/getUserNote.ashx", restoredThere.dataId).body).size(),
              keys.size());
}

INSTANTIATE_TEST_SUITE_P(Postgres, Instances, ::testing::Values(Backend::Postgres));

}  // namespace
}  // namespace nm::service::testing
