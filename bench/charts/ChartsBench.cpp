// bench/charts: what the chart screen costs while nothing changes on it,
// against the home screen, and what one redrawn frame of each costs.
//
//   build/bench/charts/nm_bench_charts [idle-seconds] [redraws]
//
// The screens run in this process on an offscreen 1080 × 2340 surface, from
// a store holding fourteen months of weights and ten of temperatures, and
// are paced as the desktop loop paces them: a frame at the director's
// interval while it needs frames, and a sleep without timeout while it does
// not. Idle CPU is this process's user + system time over that wall time.
// Prints the figures and the ratios chart ÷ home.
#include <SDL.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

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
#include "model/DayRecord.h"
#include "model/Settings.h"
#include "platform/RecordingHost.h"
#include "store/KeyValueStore.h"
#include "toolkit/Director.h"
#include "context/AppContext.h"
#include "context/Navigation.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void storeNotes(nm::KeyValueStore& store) {
    std::time_t now = std::time(nullptr);
    (void)nm::settings::setStartDate(store, int(now - 60 * 86400));
    (void)nm::settings::setEndDate(store, int(now + 220 * 86400));
    for (int i = 0; i < 14; ++i) {
        int month = (i + 1) % 12 + 1, year = i < 11 ? 2015 : 2016;
        for (int day : {3, 12, 24}) {
            std::string key = nm::dayKeyOf(day, month, year);
            nm::DayRecord record = nm::loadDay(store, key);
            char text[16];
            std::snprintf(text, sizeof text, "%.2f", 52.5 + i * 15.0 / 13 + day / 30.0);
            (void)nm::writeDayChange(store, key, record, nm::DayField::Weight, text);
            if (i < 4) continue;
            std::snprintf(text, sizeof text, "%.2f", 36.4 + (day % 7) / 7.0);
            (void)nm::writeDayChange(store, key, record, nm::DayField::Temperature, text);
        }
    }
}

struct Idle {
    double cpu = 0;  // seconds
    std::uint64_t frames = 0;
};

// Paces the director for `seconds` of wall time as the desktop loop does.
Idle idleFor(tk::Director& d, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::uint64_t frames = d.framesPresented();
    double cpu = cpuSeconds();
    auto last = Clock::now();
    while (Clock::now() < end) {
        if (!d.needsFrames()) {
            // Nothing to draw: the desktop loop blocks until an event; here
            // none comes, so it blocks until the end.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            ::poll(nullptr, 0, int(std::max<long long>(0, left)));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(d.animationInterval()));
        auto now = Clock::now();
        d.step(std::chrono::duration<double>(now - last).count());
        last = now;
    }
    return {cpuSeconds() - cpu, d.framesPresented() - frames};
}

// CPU milliseconds of one frame drawn after a change.
double redrawMs(tk::Director& d, int frames) {
    double cpu = cpuSeconds();
    for (int i = 0; i < frames; ++i) {
        d.requestRedraw();
        d.step(d.animationInterval());
    }
    return (cpuSeconds() - cpu) * 1000 / frames;
}

struct Figures {
    Idle idle;
    double redraw = 0;
    double interval = 0;
};

Figures measure(nm::AppContext& ctx, nm::ScreenId screen, double idleSeconds, int redraws) {
    tk::Director& d = ctx.director();
    ctx.navigation().goTo(screen);
    for (int i = 0; i < 200 && d.needsFrames(); ++i) d.step(d.animationInterval());  // entry, images, labels
    Figures f;
    f.interval = d.animationInterval();
    f.idle = idleFor(d, idleSeconds);
    f.redraw = redrawMs(d, redraws);
    return f;
}

// Below this much CPU over the whole idle time the figures are the loop's
// own few system calls and the clock's grain, not drawing.
constexpr double kIdleNoise = 0.001;

std::string ratio(double a, double b) {
    char out[64];
    std::snprintf(out, sizeof out, "%.2f", b > 0 ? a / b : 0.0);
    return out;
}

std::string idleRatio(double chart, double home) {
    if (chart < kIdleNoise && home < kIdleNoise) return "1.00 (both under 1 ms: nothing drawn)";
    return ratio(chart, home);
}

}  // namespace

int main(int argc, char** argv) {
    double idleSeconds = argc > 1 ? std::atof(argv[1]) : 5;
    int redraws = argc > 2 ? std::atoi(argv[2]) : 60;
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;
    std::string dir = (std::filesystem::temp_directory_path() / "nm-bench-charts-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    int code = 0;
    {
        auto opened = nm::KeyValueStore::open(dir + "/ninemoons.db");
        if (!opened) {
            std::fprintf(stderr, "%s\n", opened.error().c_str());
            return 1;
        }
        storeNotes(**opened);
        nm::AppContext ctx(std::move(*opened), std::make_unique<nm::RecordingHost>());
        ctx.resources().setRoots({NM_ASSETS_DIR});
        ctx.resources().setSearchPaths({"fonts", "lang"});
        nm::registerAllScreens(ctx);
        if (!ctx.director().openOffscreen(1080, 2340)) return 1;

        Figures home = measure(ctx, nm::ScreenId::Home, idleSeconds, redraws);
        Figures chart = measure(ctx, nm::ScreenId::Chart, idleSeconds, redraws);
        std::printf("idle over %.0f s at 1080x2340: home %.0f us CPU, %llu frames (interval %.2f s); "
                    "chart %.0f us CPU, %llu frames (interval %.2f s); ratio chart/home %s\n",
                    idleSeconds, home.idle.cpu * 1e6, (unsigned long long)home.idle.frames, home.interval,
                    chart.idle.cpu * 1e6, (unsigned long long)chart.idle.frames, chart.interval,
                    idleRatio(chart.idle.cpu, home.idle.cpu).c_str());
        std::printf("one redrawn frame (mean of %d): home %.2f ms, chart %.2f ms, ratio chart/home %s\n", redraws,
                    home.redraw, chart.redraw, ratio(chart.redraw, home.redraw).c_str());
        std::printf("a chart redrawn at every 0.2 s frame would cost %.1f ms of CPU a second; it costs %.1f\n",
                    chart.redraw / chart.interval, chart.idle.cpu * 1000 / idleSeconds);
        // A chart that draws while nothing changes is a fault, not a figure.
        if (chart.idle.frames != 0) code = 3;
    }
    std::filesystem::remove_all(dir);
    SDL_Quit();
    return code;
}
