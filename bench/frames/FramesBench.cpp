// bench/frames: what a frame costs on the software renderer at a phone's
// 1080 × 2340 while the user moves things: dragging home, turning its month
// pages, scrolling a day's notes. Each frame is timed from the input that
// caused it to its present; the yardstick is a bare frame of the same size
// that clears, copies one full-screen picture and presents.
//
//   build/bench/frames/nm_bench_frames [rounds]
//   build/bench/frames/nm_bench_frames --calendar-drag [rounds]   (one line, for bench/startup)
//
// Prints, per case, the median and the worst frame, the frames over 10 ms,
// and the median's ratio to the bare frame (each round times a batch of
// bare frames before its own, and the ratio is the median of the rounds',
// with their spread); the first page turn alone (the first time the next
// month's page is built); and whether the calendar drag meets its goal.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A case's frames, and per round the median's ratio to that round's bare
// frames.
struct Figures {
    const char* name;
    std::vector<double> frames, ratios;
    void addRound(const std::vector<double>& round, double bare) {
        frames.insert(frames.end(), round.begin(), round.end());
        if (!round.empty() && bare > 0) ratios.push_back(median(round) / bare);
    }
    double worst() const { return frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end()); }
};

// The least a frame of this size costs: clear, copy one opaque full-screen
// texture, present. Timed in batches, one in every round, so that the bare
// frames and ours meet the machine in the same state.
class BareFrame {
public:
    BareFrame() {
        m_target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        m_renderer = SDL_CreateSoftwareRenderer(m_target);
        m_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
        std::vector<Uint32> pixels(std::size_t(kWidth) * kHeight, 0xFFF0E8E0u);
        SDL_UpdateTexture(m_picture, nullptr, pixels.data(), kWidth * 4);
    }
    ~BareFrame() {
        SDL_DestroyTexture(m_picture);
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_target);
    }
    // The median of `count` frames.
    double batch(int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            auto start = Clock::now();
            SDL_RenderClear(m_renderer);
            SDL_RenderCopy(m_renderer, m_picture, nullptr, nullptr);
            SDL_RenderPresent(m_renderer);
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return median(times);
    }

private:
    SDL_Surface* m_target = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_picture = nullptr;
};

double lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void print(const Figures& f) {
    const auto& v = f.frames;
    long over = std::count_if(v.begin(), v.end(), [](double t) { return t > 10; });
    std::printf("  %-22s median %6.2f ms   worst %6.2f ms   over 10 ms: %3ld of %4zu   ratio to bare %5.2f (%.2f-%.2f)\n",
                f.name, median(v), f.worst(), over, v.size(), median(f.ratios), lowest(f.ratios), highest(f.ratios));
}

}  // namespace

int main(int argc, char** argv) {
    // --calendar-drag: the drag on home alone, in one line for the start-up
    // bench to read.
    bool dragOnly = argc > 1 && std::strcmp(argv[1], "--calendar-drag") == 0;
    const char* roundsArg = argc > (dragOnly ? 2 : 1) ? argv[dragOnly ? 2 : 1] : nullptr;
    int rounds = roundsArg ? std::max(1, std::atoi(roundsArg)) : 3;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;

    Figures home{"home, drag", {}, {}}, pages{"home, page turns", {}, {}}, note{"day note, scroll", {}, {}};
    std::vector<double> firstTurns, bares;
    BareFrame bareFrame;
    bareFrame.batch(10);  // its memory touched once before the rounds
    for (int round = 0; round < rounds; ++round) {
        double bare = bareFrame.batch(60);
        bares.push_back(bare);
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

        home.addRound(drag(drive, 480, 900, 6, 60), bare);
        if (dragOnly) continue;

        std::vector<double> turns;
        for (int turn = 0; turn < 12; ++turn) {
            auto arrow = drive.findByName(turn < 6 ? "nextMonth" : "previousMonth");
            if (!arrow) break;
            tk::Vec2 at = drive.centreOf(*arrow);
            tk::Director& d = drive.director();
            turns.push_back(timedFrame(drive, [&] { d.touchBegan(at); }));
            double t = timedFrame(drive, [&] { d.touchEnded(at); });
            turns.push_back(t);
            if (turn == 0) firstTurns.push_back(t);
        }
        pages.addRound(turns, bare);

        std::time_t now = std::time(nullptr);
        std::tm today{};
        localtime_r(&now, &today);
        ctx.navigation().goToDayNote(today);
        drive.advance(0.1);
        note.addRound(drag(drive, 480, 700, 5, 60), bare);
    }

    if (dragOnly) {
        // median, worst, bare median, ratio median, lowest, highest
        std::printf("calendar-drag %.3f %.3f %.3f %.3f %.3f %.3f\n", median(home.frames), home.worst(), median(bares),
                    median(home.ratios), lowest(home.ratios), highest(home.ratios));
        SDL_Quit();
        return 0;
    }
    std::printf("frames at %d x %d on the software renderer (%d rounds); a bare frame (clear, one full-screen "
                "copy, present) takes %.2f ms (%.2f-%.2f over the rounds); ratios per round (spread)\n",
                kWidth, kHeight, rounds, median(bares), lowest(bares), highest(bares));
    print(home);
    print(pages);
    print(note);
    std::printf("  first page turn        median %6.2f ms   worst %6.2f ms\n", median(firstTurns),
                firstTurns.empty() ? 0 : *std::max_element(firstTurns.begin(), firstTurns.end()));
    std::printf("  the calendar drag's goal: median <= 2.0 ms %s, worst <= 5 ms %s\n",
                median(home.frames) <= 2.0 ? "met" : "NOT MET", home.worst() <= 5.0 ? "met" : "NOT MET");
    SDL_Quit();
    return 0;
}
