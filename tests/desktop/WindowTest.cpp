// The app in a real window on an X server of its own (Xvfb, started here),
// driven the way a user drives it: xdotool resizes the window and clicks
// into it, and the events come through the desktop host's event pump.
// Skipped, with a message saying what is missing, where Xvfb or xdotool is
// not installed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AppEntry.h"
#include "app/ModuleEntry.h"
#include "desktop/DesktopHost.h"
#include "desktop/EventPump.h"
#include "model/Settings.h"
#include "toolkit/Director.h"
#include "toolkit/Label.h"
#include "context/AppContext.h"

namespace nm {
namespace {

namespace fs = std::filesystem;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// An X server on a display number it picks itself (-displayfd), for as long
// as the object lives.
class XvfbDisplay {
public:
    XvfbDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
            (void)quiet;  // Xvfb's notices are of no interest; it runs either way
            std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (m_pid > 0 && ::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~XvfbDisplay() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The output of a command line (only our own, fixed commands).
std::string run(const std::string& command) {
    std::string out;
    if (std::FILE* p = ::popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " is not installed (Debian packages xvfb and xdotool; scripts/bootstrap "
                             << "installs them): the real-window test cannot run here";
        m_x = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(m_x->display().empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", m_x->display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_VIDEO), 0) << SDL_GetError();

        std::string tmpl = (fs::temp_directory_path() / "nm-window-XXXXXX").string();
        m_dir = ::mkdtemp(tmpl.data());
        auto store = KeyValueStore::open((m_dir / "ninemoons.db").string());
        ASSERT_TRUE(store) << store.error();
        // Set up as after the first run, so that the app starts on home.
        std::time_t now = std::time(nullptr);
        ASSERT_TRUE(settings::setPregnancyDates(**store, int(now - 40 * 86400), int(now + 240 * 86400)));

        m_ctx = std::make_unique<AppContext>(std::move(*store));
        m_ctx->platform().install(std::make_unique<desktop::DesktopHost>(*m_ctx, true, true, [this] { m_running = false; }));
        m_ctx->resources().setRoots({NM_ASSETS_DIR});
        m_app = moduleEntry(*m_ctx);
        ASSERT_TRUE(director().openWindow("Nine Moons", 540, 1170));
        ASSERT_TRUE(m_app->applicationDidFinishLaunching());
        m_pump = std::make_unique<desktop::EventPump>(director(), *m_app);
        ASSERT_TRUE(pumpUntil([this] { return named("nextMonth") != nullptr; })) << "home did not come up";
        m_window = run("xdotool search --pid " + std::to_string(::getpid()));
        while (!m_window.empty() && (m_window.back() == '\n' || m_window.back() == ' ')) m_window.pop_back();
        if (auto nl = m_window.rfind('\n'); nl != std::string::npos) m_window = m_window.substr(nl + 1);
        ASSERT_FALSE(m_window.empty()) << "xdotool cannot find the window";
    }

    void TearDown() override {
        m_pump.reset();
        m_app.reset();
        m_ctx.reset();
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }

    tk::Director& director() { return m_ctx->director(); }

    tk::NodePtr named(const std::string& name) {
        std::function<tk::NodePtr(const tk::NodePtr&)> find = [&](const tk::NodePtr& n) -> tk::NodePtr {
            if (!n) return nullptr;
            if (n->getName() == name) return n;
            for (auto& c : n->getChildren())
                if (auto hit = find(c)) return hit;
            return nullptr;
        };
        return find(director().runningScene());
    }

    // Runs the window's loop (events, then a frame) until `done` holds, for
    // at most `seconds`.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
        Uint64 end = SDL_GetTicks64() + Uint64(seconds * 1000);
        while (m_running && SDL_GetTicks64() < end) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, 10)) {
                m_pump->handle(e, m_running);
                while (SDL_PollEvent(&e)) m_pump->handle(e, m_running);
            }
            director().step(director().animationInterval());
            if (done()) return true;
        }
        return done();
    }

    // Where a node is drawn, in window pixels: what changes when it is hidden.
    SDL_Rect drawnBox(tk::Node& node) {
        SDL_Surface* shown = director().capture();
        node.setVisible(false);
        SDL_Surface* hidden = director().capture();
        node.setVisible(true);
        int x0 = shown->w, y0 = shown->h, x1 = -1, y1 = -1;
        for (int y = 0; y < shown->h; ++y) {
            auto* a = static_cast<Uint8*>(shown->pixels) + y * shown->pitch;
            auto* b = static_cast<Uint8*>(hidden->pixels) + y * hidden->pitch;
            for (int x = 0; x < shown->w; ++x)
                if (std::abs(a[3 * x] - b[3 * x]) + std::abs(a[3 * x + 1] - b[3 * x + 1]) +
                        std::abs(a[3 * x + 2] - b[3 * x + 2]) > 30) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        }
        SDL_FreeSurface(shown);
        SDL_FreeSurface(hidden);
        return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

    std::unique_ptr<XvfbDisplay> m_x;
    fs::path m_dir;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<AppEntry> m_app;
    std::unique_ptr<desktop::EventPump> m_pump;
    std::string m_window;
    bool m_running = true;
};

TEST_F(RealWindow, AfterAResizeAClickOnTheDrawnNextMonthArrowTurnsTheMonth) {
    auto before = director().runningScene();
    run("xdotool windowsize " + m_window + " 500 1100");
    ASSERT_TRUE(pumpUntil([this] { return director().pixelWidth() == 500 && director().pixelHeight() == 1100; }))
        << "the window did not take the new size";
    // The screen is laid out again in the window's new shape, the width
    // still 960 units (tall enough to show the calendar whole).
    EXPECT_EQ(director().visibleSize(), tk::Size(960, 2112));
    ASSERT_TRUE(pumpUntil([&] { return director().runningScene() != before; })) << "home was not laid out again";

    auto arrow = named("nextMonth");
    auto title = std::dynamic_pointer_cast<tk::Label>(named("monthTitle"));
    ASSERT_TRUE(arrow && title);
    SDL_Rect drawn = drawnBox(*arrow);
    ASSERT_GT(drawn.w, 10) << "the arrow is not drawn in the resized window";
    ASSERT_LE(drawn.x + drawn.w, 500);
    std::string month = title->getString();

    run("xdotool mousemove --window " + m_window + " " + std::to_string(drawn.x + drawn.w / 2) + " " +
        std::to_string(drawn.y + drawn.h / 2) + " click 1");
    EXPECT_TRUE(pumpUntil([&] { return title->getString() != month; }))
        << "the click on the arrow drawn at " << drawn.x << "," << drawn.y << " did not turn the month";
}

TEST_F(RealWindow, EscapeOnHomeAsksInTheAppsOwnBoxAndTheAppRunsOnUntilTheAnswer) {
    run("xdotool windowfocus --sync " + m_window + " key Escape");
    ASSERT_TRUE(pumpUntil([this] { return m_ctx->messages().isShowing(); })) << "no question came up";
    EXPECT_TRUE(m_running) << "the app left without asking";
    EXPECT_EQ(m_ctx->messages().history().back().title, LocalizedString(*m_ctx, "dtQuitTitle"));
    run("xdotool key Return");
    EXPECT_TRUE(pumpUntil([this] { return !m_running; })) << "Enter on the question did not leave";
}

}  // namespace
}  // namespace nm
