// bench/frames: what a frame costs on the software renderer at a phone's
// 1080 × 2340 while the user moves things: dragging home, turning its month
// pages, scrolling a day's notes. Each frame is timed from the input that
// caused it to its present; the yardstick is a bare frame of the same size
// that clears, copies one full-screen picture and presents.
//
//   build/bench/frames/nm_bench_frames [rounds]
//
// Prints, per case, the median and the worst frame, the frames over 10 ms,
// and the median's ratio to the bare frame; and the first page turn alone
// (the first time the next month's page is built).
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ScreenRegistry.h"
#include "common/ReturningUser.h"
#include "store/KeyValueStore.h"
#include "toolkit/Director.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"
#include "context/Navigation.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080, kHeight = 2340;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Milliseconds of the input (if any) and the frame it leads to.
double timedFrame(tk::TestDriver& drive, const std::function<void()>& input = {}) {
    auto start = Clock::now();
    if (input) input();
    drive.director().requestRedraw();  // every timed frame is drawn
    drive.frame();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Drags vertically from `y`, `frames` moves of `step` design units each,
// and back; every move is one frame.
std::vector<double> drag(tk::TestDriver& drive, float x, float y, float step, int frames) {
    std::vector<double> times;
    tk::Director& d = drive.director();
    d.touchBegan({x, y});
    drive.frame();
    for (int i = 0; i < 2 * frames; ++i) {
        y += i < frames ? step : -step;
        times.push_back(timedFrame(drive, [&] { d.touchMoved({x, y}); }));
    }
    d.touchEnded({x, y});
    drive.frame();
    return times;
}

struct Figures {
    const char* name;
    std::vector<double> frames;
};

// The least a frame of this size costs: clear, copy one opaque full-screen
// texture, present.
double bareFrame(int rounds) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* picture = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
    std::vector<Uint32> pixels(std::size_t(kWidth) * kHeight, 0xFFF0E8E0u);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), kWidth * 4);
    std::vector<double> times;
    for (int i = 0; i < rounds * 60; ++i) {
        auto start = Clock::now();
        SDL_RenderClear(r);
        SDL_RenderCopy(r, picture, nullptr, nullptr);
        SDL_RenderPresent(r);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return median(times);
}

void print(const Figures& f, double bare) {
    const auto& v = f.frames;
    double worst = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    long over = std::count_if(v.begin(), v.end(), [](double t) { return t > 10; });
    std::printf("  %-22s median %6.2f ms   worst %6.2f ms   over 10 ms: %3ld of %4zu   ratio to bare %5.2f\n", f.name,
                median(v), worst, over, v.size(), bare > 0 ? median(v) / bare : 0);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;

    double bare = bareFrame(rounds);
    Figures home{"home, drag", {}}, pages{"home, page turns", {}}, note{"day note, scroll", {}};
    std::vector<double> firstTurns;
    for (int round = 0; round < rounds; ++round) {
        // A fresh app each round, so that the first page turn is a first
        // one every time.
        nm::AppContext ctx(nm::KeyValueStore::openInMemory());
        (void)nmbench::writeReturningUser(ctx.store(), 30);  // in memory: it cannot fail
        ctx.resources().setRoots({NM_ASSETS_DIR});
        ctx.resources().setSearchPaths({"fonts", "lang"});
        nm::registerAllScreens(ctx);
        tk::TestDriver drive(ctx, kWidth, kHeight);
        drive.run(ctx.navigation().sceneFor(nm::ScreenId::PassLogin));
        drive.advance(0.1);

        auto homeFrames = drag(drive, 480, 900, 6, 60);
        home.frames.insert(home.frames.end(), homeFrames.begin(), homeFrames.end());

        for (int turn = 0; turn < 12; ++turn) {
            auto arrow = drive.findByName(turn < 6 ? "nextMonth" : "previousMonth");
            if (!arrow) break;
            tk::Vec2 at = drive.centreOf(*arrow);
            tk::Director& d = drive.director();
            pages.frames.push_back(timedFrame(drive, [&] { d.touchBegan(at); }));
            double t = timedFrame(drive, [&] { d.touchEnded(at); });
            pages.frames.push_back(t);
            if (turn == 0) firstTurns.push_back(t);
        }

        std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        ctx.navigation().goToDayNote(today);
        drive.advance(0.1);
        auto noteFrames = drag(drive, 480, 700, 5, 60);
        note.frames.insert(note.frames.end(), noteFrames.begin(), noteFrames.end());
    }

    std::printf("frames at %d x %d on the software renderer (%d rounds); a bare frame (clear, one full-screen "
                "copy, present) takes %.2f ms\n",
                kWidth, kHeight, rounds, bare);
    print(home, bare);
    print(pages, bare);
    print(note, bare);
    std::printf("  first page turn        median %6.2f ms   worst %6.2f ms\n", median(firstTurns),
                firstTurns.empty() ? 0 : *std::max_element(firstTurns.begin(), firstTurns.end()));
    SDL_Quit();
    return 0;
}
