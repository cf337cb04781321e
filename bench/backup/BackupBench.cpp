// bench/backup: how fast a long backup goes, against how fast the service
// answers one day.
//
//   build/bench/backup/nm_bench_backup [days] [slow-reply-ms]
//
// Two services: one of our own on loopback that answers each day after
// `slow-reply-ms` (1,000 by default), and the real ninemoons-service on a
// free loopback port with a fresh store. Against each, the backup screen
// backs up `days` days (3,650 by default, ten years) from the button to its
// message, paced as the desktop loop paces it (a frame every 20 ms that
// handles the replies which came since the last). The service's own single-day rate is
// measured first: days sent one at a time, each after the last reply.
// Prints the backup's time, its days per second, and the ratio of that to
// the single-day rate (how many days' worth of waiting the pipeline hides).
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/ScreenRegistry.h"
#include "model/DayKey.h"
#include "model/Settings.h"
#include "net/Replies.h"
#include "net/Requests.h"
#include "platform/RecordingHost.h"
#include "screens/online/SaveData.h"
#include "server/ServiceProcess.h"
#include "store/KeyValueStore.h"
#include "support/FaultyService.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nmtest::FaultyService;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "nm-bench-backup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

std::string dayKey(int i) {
    std::tm date{};
    date.tm_mday = 1 + i;
    date.tm_year = 2015 - 1900;
    date.tm_hour = 12;
    std::mktime(&date);
    return nm::dayKeyOf(date);
}

std::string dayValue(int i) { return "true|cramps|tired||58.25||ghi chú " + std::to_string(i) + "|1|"; }

struct Phone {
    fs::path dir = makeTempDir();
    std::unique_ptr<nm::AppContext> ctx;
    std::unique_ptr<tk::TestDriver> drive;

    explicit Phone(const std::string& url) {
        auto opened = nm::KeyValueStore::open((dir / "ninemoons.db").string());
        if (!opened) std::abort();
        ctx = std::make_unique<nm::AppContext>(std::move(*opened), std::make_unique<nm::RecordingHost>());
        ctx->resources().setRoots({NM_ASSETS_DIR});
        ctx->resources().setSearchPaths({"fonts", "lang"});
        nm::registerAllScreens(*ctx);
        (void)nm::settings::setServiceBaseUrl(ctx->store(), url);
        drive = std::make_unique<tk::TestDriver>(*ctx, 1080, 2340);
        drive->watchReplies(ctx->http());
    }
    ~Phone() {
        drive.reset();
        ctx.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    // Posts and waits for the reply.
    std::string ask(const std::string& url, std::string body) {
        std::string reply;
        nm::Transfer t = ctx->http().post(url, std::move(body), {}, [&](const nm::HttpReply& r) { reply = r.body; });
        drive->awaitReplies(60);
        return reply;
    }
};

// Days per second of one day at a time: a header for `days` days, then each
// day sent after the last one's reply.
double singleDayRate(const std::string& url, int days) {
    Phone phone(url);
    std::string index;
    for (int i = 0; i < days; ++i) index += dayKey(i) + ",";
    (void)phone.ask(url + "Adduser.ashx", nm::net::accountCreationBody("single@example.com", "dfName", "secret7"));
    auto signIn = nm::net::parseSignInReply(phone.ask(url + "UserLogin.ashx", nm::net::signInBody("single@example.com", "secret7")));
    auto header = nm::net::parseBackupHeaderReply(phone.ask(url + "setUserData.ashx", nm::net::backupHeaderBody(signIn.userId, index)));
    auto start = Clock::now();
    for (int i = 0; i < days; ++i) {
        std::string reply = phone.ask(url + "setUserNote.ashx", nm::net::dayBackupBody(header.dataId, dayValue(i), dayKey(i)));
        if (reply != "Done") std::fprintf(stderr, "single day %d: %s\n", i, reply.c_str());
    }
    return days / since(start);
}

struct Run {
    double seconds = 0;
    std::string message;
};

// The backup screen backs up `days` days, from the button to its message.
Run backUp(const std::string& url, int days) {
    Phone phone(url);
    std::string index;
    for (int i = 0; i < days; ++i) {
        index += dayKey(i) + ",";
        (void)phone.ctx->store().setString(dayKey(i), dayValue(i));
    }
    (void)nm::settings::setListNote(phone.ctx->store(), index);
    // A phone that has signed in with this account before, so that the
    // backup goes out at the button (a new e-mail would ask first).
    (void)nm::settings::setEmail(phone.ctx->store(), "lan@example.com");
    tk::TestDriver& d = *phone.drive;
    d.run(phone.ctx->navigation().sceneFor(nm::ScreenId::Backup));
    d.frame();
    auto type = [&](const char* box, const char* text) {
        d.tap(*d.findByName(box));
        d.type(text);
        d.enter();
    };
    type("email", "lan@example.com");
    type("password", "secret7");
    auto start = Clock::now();
    d.tap(*d.findByName("backup"));
    // Paced as the desktop loop paces it: a frame at the director's interval,
    // each handling every reply that came since the last.
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(d.director().animationInterval()));
    auto next = Clock::now();
    while (d.messages().empty() && since(start) < 3600) {
        d.frame();
        next += interval;
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
    }
    Run run;
    run.seconds = since(start);
    run.message = d.messages().empty() ? "(none)" : d.messages()[0].text;
    return run;
}

void report(const char* name, int days, double singleRate, const Run& run) {
    double rate = days / run.seconds;
    std::printf("%s\n", name);
    std::printf("  one day at a time        %10.1f days/s\n", singleRate);
    std::printf("  backup of %5d days      %10.1f s   %8.1f days/s   %6.2f x the single-day rate\n", days,
                run.seconds, rate, rate / singleRate);
    std::printf("  message                  %s\n", run.message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int days = argc > 1 ? std::atoi(argv[1]) : 3650;
    const int slowMs = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::printf("Backup of %d days through the backup screen (%d days in flight at most)\n\n", days,
                nm::SaveData::kDaysInFlight);
    {
        FaultyService slow([slowMs](const FaultyService::Request& r) {
            if (r.path == "Adduser.ashx") return FaultyService::reply("Exist");
            if (r.path == "UserLogin.ashx") return FaultyService::reply("12|Lan");
            if (r.path == "setUserData.ashx") return FaultyService::reply("aB3dE6gH9jK2mN");
            return FaultyService::reply("Done", std::chrono::milliseconds(slowMs));
        });
        double single = singleDayRate(slow.url(), 5);
        Run run = backUp(slow.url(), days);
        char name[96];
        std::snprintf(name, sizeof name, "A service answering each day after %d ms", slowMs);
        report(name, days, single, run);
    }
    std::printf("\n");
    {
        fs::path store = makeTempDir();
        nm::service::testing::ServiceProcess service({"--data-dir", store.string()});
        std::string url = "http://127.0.0.1:" + std::to_string(service.port()) + "/";
        double single = singleDayRate(url, 500);
        Run run = backUp(url, days);
        report("ninemoons-service over loopback (SQLite)", days, single, run);
        service.stop(SIGKILL);
        std::error_code ignored;
        fs::remove_all(store, ignored);
    }
    return 0;
}
