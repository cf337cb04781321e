// How the online screens' requests fare on a real network that misbehaves:
// the backup and restore screen and the chat against a fault-injecting
// service on loopback (real sockets) that answers slowly, cuts, garbles or
// truncates replies, never answers, or is not there at all. Time-outs are
// cut to a second so that every case ends within seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "OnlineSupport.h"
#include "model/DayKey.h"
#include "model/DayRecord.h"
#include "screens/online/SaveData.h"
#include "support/FaultyService.h"

namespace nm {
namespace {

using namespace std::chrono_literals;
using nmtest::FaultyService;
using Fault = FaultyService::Fault;

// A connect time-out and a stall limit of one second each.
constexpr nm::HttpClient::Options kQuickTimeOuts{1000, 1, 8, true};

// The usual answers of the service to each endpoint; day backups after
// `dayDelay`.
FaultyService::Answer usualAnswer(const FaultyService::Request& r, std::chrono::milliseconds dayDelay = 0ms) {
    if (r.path == "Adduser.ashx") return FaultyService::reply("Exist");
    if (r.path == "UserLogin.ashx") return FaultyService::reply("12|Lan");
    if (r.path == "setUserData.ashx") return FaultyService::reply("aB3dE6gH9jK2mN");
    if (r.path == "setUserNote.ashx") return FaultyService::reply("Done", dayDelay);
    if (r.path == "getUserData.ashx") return FaultyService::reply("aB3dE6gH9jK2mN|||||5-3-2016,|");
    if (r.path == "getUserNote.ashx") return FaultyService::reply("1|true|cramps||36.60|||ghi chú|5-3-2016|");
    if (r.path == "setUserExtra.ashx") return FaultyService::reply("Done", dayDelay);
    if (r.path == "getUserExtra.ashx") return FaultyService::reply("");
    if (r.path == "HandlerGetCH.ashx") return FaultyService::reply("1|Mai|Chào|10:00|");
    return FaultyService::reply("");
}

// `count` days from 1 January 2015, each with a short note.
void storeDays(KeyValueStore& store, int count) {
    std::string index;
    for (int i = 0; i < count; ++i) {
        std::tm date{};
        date.tm_mday = 1 + i;
        date.tm_year = 2015 - 1900;
        date.tm_hour = 12;
        std::mktime(&date);
        std::string key = dayKeyOf(date);
        index += key + ",";
        ASSERT_TRUE(store.setString(key, "||||||note " + std::to_string(i) + "||"));
    }
    ASSERT_TRUE(settings::setListNote(store, index));
}

class BackupTransferTest : public ::testing::Test {
protected:
    void startPhone(const std::string& url) {
        m_phone = std::make_unique<Phone>(m_data.path(), url);
        m_phone->ctx().http().setOptions(kQuickTimeOuts);
    }
    Phone& phone() { return *m_phone; }
    void pressOnBackupScreen(const char* button) {
        phone().open(ScreenId::Backup);
        phone().typeInto("email", "lan@example.com");
        phone().typeInto("password", "secret7");
        phone().press(button);
        if (std::string(button) == "backup") phone().agreeToANewAccount("secret7");
    }
    std::string incomplete(int missing, int listed) {
        std::string text = LocalizedString(phone().ctx(), "wBaFDays");
        for (int n : {missing, listed}) text.replace(text.find("%d"), 2, std::to_string(n));
        return text;
    }

    TempDir m_data;
    std::unique_ptr<Phone> m_phone;
};

TEST_F(BackupTransferTest, ALongBackupAgainstASlowServiceCompletesWithAFewDaysInFlight) {
    // 300 days answered after 30 ms each: queued all at once, four at a time,
    // under a one-second limit that counted the queue, most would fail.
    FaultyService service([](const FaultyService::Request& r) { return usualAnswer(r, 30ms); });
    startPhone(service.url());
    storeDays(phone().store(), 300);
    pressOnBackupScreen("backup");
    ASSERT_TRUE(phone().finish());
    EXPECT_EQ(phone().messages(), phone().messagesOf({"wBaC"}));
    EXPECT_EQ(service.requestsTo("setUserNote.ashx"), 300);
    EXPECT_LE(service.mostHeldAtOnce(), SaveData::kDaysInFlight);
    EXPECT_LE(service.mostOpenAtOnce(), SaveData::kDaysInFlight);  // kept-alive connections
}

TEST_F(BackupTransferTest, CutGarbledAndTruncatedRepliesAreSentAgainAndTheBackupCompletes) {
    // Every 10th day request meets a fault the first time it is sent.
    std::atomic<int> faulted{0};
    FaultyService service([&](const FaultyService::Request& r) {
        if (r.path == "setUserNote.ashx" && r.body.find("note ") != std::string::npos) {
            int day = std::stoi(r.body.substr(r.body.find("note ") + 5));
            static const Fault kinds[] = {Fault::Cut, Fault::Garble, Fault::Truncate};
            static std::mutex seenMutex;
            static std::set<int> seen;
            std::lock_guard<std::mutex> lock(seenMutex);
            if (day % 10 == 0 && seen.insert(day).second) {
                ++faulted;
                return FaultyService::fault(kinds[day / 10 % 3]);
            }
        }
        return usualAnswer(r);
    });
    startPhone(service.url());
    storeDays(phone().store(), 200);
    pressOnBackupScreen("backup");
    ASSERT_TRUE(phone().finish());
    EXPECT_EQ(phone().messages(), phone().messagesOf({"wBaC"}));
    EXPECT_EQ(faulted.load(), 20);
    EXPECT_EQ(service.requestsTo("setUserNote.ashx"), 220);
}

TEST_F(BackupTransferTest, DaysTheServiceRefusesOrNeverAnswersWholeAreCountedAsMissing) {
    FaultyService service([](const FaultyService::Request& r) {
        if (r.path == "setUserNote.ashx" && r.body.find("note 7|") != std::string::npos) return FaultyService::reply("False");
        if (r.path == "setUserNote.ashx" && r.body.find("note 8|") != std::string::npos)
            return FaultyService::fault(Fault::Cut);
        return usualAnswer(r);
    });
    startPhone(service.url());
    storeDays(phone().store(), 12);
    pressOnBackupScreen("backup");
    ASSERT_TRUE(phone().finish());
    // Day 7 refused, day 8 cut on every try; the others stored.
    EXPECT_EQ(phone().messages(), (std::vector<std::string>{incomplete(2, 12)}));
    // libcurl itself sends a request again once when a kept-alive
    // connection closes without a word, so the service may see more.
    EXPECT_GE(service.requestsTo("setUserNote.ashx"), 11 + SaveData::kDayAttempts);
}

TEST_F(BackupTransferTest, AServiceThatCannotBeReachedGivesEachScreenItsMessageWithinTheTimeOut) {
    int closedPort = 0;
    {
        FaultyService gone([](const FaultyService::Request& r) { return usualAnswer(r); });
        closedPort = gone.port();
    }
    FaultyService silent([](const FaultyService::Request&) { return FaultyService::fault(Fault::Silent); });
    struct Place {
        const char* name;
        std::string url;
    };
    const Place places[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/"},
        {"no such host", "http://no-such-host.invalid/"},
        {"never answers", silent.url()},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        for (const char* button : {"backup", "restore"}) {
            SCOPED_TRACE(button);
            startPhone(place.url);
            storeDays(phone().store(), 3);
            const std::string index = settings::listNote(phone().store());
            pressOnBackupScreen(button);
            // Within the one-second time-outs (libcurl judges a stall on a
            // few seconds' average speed, so "never answers" takes longest).
            ASSERT_TRUE(phone().finish(30));
            EXPECT_EQ(phone().messages(), phone().messagesOf({std::string(button) == "backup" ? "wBaF" : "wResF"}));
            EXPECT_EQ(settings::listNote(phone().store()), index);
            m_phone.reset();
        }
        startPhone(place.url);
        ASSERT_TRUE(settings::setUserName(phone().store(), "Lan"));
        phone().open(ScreenId::Chat);
        ASSERT_TRUE(phone().finish(30));
        EXPECT_EQ(phone().messages(), phone().messagesOf({"wConnect"}));
        m_phone.reset();
    }
}

TEST_F(BackupTransferTest, LeavingTheScreenWhileARestoreIsOnItsWayCutsItAndChangesNothing) {
    FaultyService service([](const FaultyService::Request& r) {
        if (r.path == "getUserNote.ashx") return FaultyService::reply(usualAnswer(r).body, 500ms);
        return usualAnswer(r);
    });
    startPhone(service.url());
    storeDays(phone().store(), 3);
    const std::string index = settings::listNote(phone().store());
    pressOnBackupScreen("restore");
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (service.requestsTo("getUserNote.ashx") == 0 && std::chrono::steady_clock::now() < deadline)
        phone().drive().advanceWithReplies(0.02, 0.05);
    ASSERT_EQ(service.requestsTo("getUserNote.ashx"), 1);
    phone().drive().back();  // to the settings, while the day values travel
    std::this_thread::sleep_for(700ms);  // the service would have answered by now
    phone().drive().advanceWithReplies(1, 5);
    EXPECT_EQ(std::string(phone().drive().director().runningScene()->getChildren().at(0)->className()),
              "SettingLayer");
    EXPECT_TRUE(phone().messages().empty());
    EXPECT_EQ(settings::listNote(phone().store()), index);
    EXPECT_FALSE(phone().store().contains("5-3-2016"));
    EXPECT_EQ(service.abandoned(), 1);  // the client closed the connection
    EXPECT_EQ(phone().ctx().http().pending(), 0);
}

}  // namespace
}  // namespace nm
