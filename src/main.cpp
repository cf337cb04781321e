// ninemoons: the desktop host of Nine Moons. Opens a portrait window (or an
// offscreen surface), loads the app module and runs its frame loop.
#include <SDL.h>
#include <SDL_image.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/AppEntry.h"
#include "app/LocalizedString.h"
#include "app/ModuleEntry.h"
#include "desktop/DesktopHost.h"
#include "desktop/Options.h"
#include "desktop/Script.h"
#include "model/Addresses.h"
#include "platform/PlatformsHelper.h"
#include "toolkit/Director.h"
#include "toolkit/KeyValueStore.h"
#include "toolkit/Label.h"
#include "toolkit/Renderer.h"
#include "toolkit/SoundPlayer.h"
#include "toolkit/MessageBox.h"
#include "toolkit/Random.h"
#include "toolkit/Resources.h"
#include "toolkit/TestDriver.h"

namespace fs = std::filesystem;
using namespace nm;

namespace {

int fail(int code, const std::string& message) {
    std::fprintf(stderr, "ninemoons: %s\n", message.c_str());
    return code;
}

std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ninemoons";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ninemoons";
    return ".ninemoons";
}

std::string findAssets(const char* argv0) {
    if (const char* env = std::getenv("NM_ASSETS_DIR"); env && fs::is_directory(env)) return env;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_directory(dir / "assets" / "img")) return (dir / "assets").string();
        if (dir == dir.root_path()) break;
    }
    return NM_SOURCE_ASSETS;
}

// A portrait phone shape (1080 × 2340) that fits the screen's usable height.
void defaultWindowSize(int& w, int& h) {
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    h = std::max(480, int(usable.h * 0.92));
    w = h * 1080 / 2340;
}

// Benchmarks pass a pipe in NM_FIRST_FRAME_FD to learn when the first frame
// was presented.
void reportFirstFrame() {
    static bool done = false;
    if (done) return;
    done = true;
    if (const char* fd = std::getenv("NM_FIRST_FRAME_FD")) {
        int n = std::atoi(fd);
        if (n > 2) {
            [[maybe_unused]] auto w = ::write(n, "1", 1);
            ::close(n);
        }
    }
}

void pumpEvent(const SDL_Event& e, AppEntry& app, bool& running) {
    auto& d = tk::Director::instance();
    float ratio = 1;
    if (d.window()) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(d.window(), &ww, &wh);
        ratio = float(d.pixelWidth()) / float(std::max(1, ww));
    }
    static tk::Vec2 pointer;
    switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                pointer = d.pixelsToDesign(e.button.x * ratio, e.button.y * ratio);
                d.touchBegan(pointer);
            }
            break;
        case SDL_MOUSEMOTION:
            pointer = d.pixelsToDesign(e.motion.x * ratio, e.motion.y * ratio);
            if (e.motion.state & SDL_BUTTON_LMASK) d.touchMoved(pointer);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) d.touchEnded(d.pixelsToDesign(e.button.x * ratio, e.button.y * ratio));
            break;
        case SDL_MOUSEWHEEL: d.scrollWheel(pointer, e.wheel.preciseY); break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_BACKSPACE) d.keyReleased(tk::KeyCode::Backspace);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) d.keyReleased(tk::KeyCode::Back);
            else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) d.keyReleased(tk::KeyCode::Enter);
            break;
        case SDL_TEXTINPUT: d.textInput(e.text.text); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app.applicationDidEnterBackground();
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) app.applicationWillEnterForeground();
            else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) d.requestRedraw();
            break;
        case SDL_APP_WILLENTERBACKGROUND: app.applicationDidEnterBackground(); break;
        case SDL_APP_WILLENTERFOREGROUND: app.applicationWillEnterForeground(); break;
        default: break;
    }
}

// Paces frames on the real clock: a frame at the director's interval while
// anything moves, and no timeout at all while nothing does.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Milliseconds to sleep before the next frame is due; -1 to sleep until
    // something happens.
    int waitMs() const {
        if (!tk::Director::instance().needsFrames()) return -1;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(m_next - Clock::now()).count();
        return int(std::max<long long>(0, ms));
    }
    // After a sleep without timeout, frames restart from now.
    void restart() { m_last = m_next = Clock::now(); }
    void stepIfDue() {
        auto& d = tk::Director::instance();
        auto now = Clock::now();
        if (now < m_next) return;
        double dt = std::chrono::duration<double>(now - m_last).count();
        m_last = now;
        d.step(std::min(dt, 0.25));
        auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(d.animationInterval()));
        m_next += interval;
        if (m_next < now) m_next = now + interval;
    }

private:
    Clock::time_point m_last = Clock::now(), m_next = m_last;
};

void runLoop(AppEntry& app, bool& running) {
    auto& d = tk::Director::instance();
    Uint32 wakeEvent = SDL_RegisterEvents(1);
    d.setWakeHook([wakeEvent] {
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    });
    FramePacer pacer;
    while (running) {
        SDL_Event e;
        int wait = pacer.waitMs();
        bool got = wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
        if (wait < 0) pacer.restart();
        if (got) {
            pumpEvent(e, app, running);
            while (SDL_PollEvent(&e)) pumpEvent(e, app, running);
        }
        if (running) pacer.stepIfDue();
    }
}

// Headless on the real clock there are no input events, and SDL's event wait
// without a display polls every millisecond; a pipe woken by the director
// and by SIGINT/SIGTERM lets the loop sleep for real between frames.
int g_wakePipe[2] = {-1, -1};

void onStopSignal(int) {
    if (g_wakePipe[1] >= 0) {
        [[maybe_unused]] auto w = ::write(g_wakePipe[1], "q", 1);
    }
}

void runHeadlessLoop(bool& running) {
    if (pipe(g_wakePipe) != 0) return;
    fcntl(g_wakePipe[0], F_SETFL, O_NONBLOCK);
    fcntl(g_wakePipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    tk::Director::instance().setWakeHook([] {
        [[maybe_unused]] auto w = ::write(g_wakePipe[1], "w", 1);
    });
    FramePacer pacer;
    while (running) {
        int wait = pacer.waitMs();
        pollfd p{g_wakePipe[0], POLLIN, 0};
        if (::poll(&p, 1, wait) > 0) {
            char buf[64];
            ssize_t n;
            while ((n = ::read(g_wakePipe[0], buf, sizeof buf)) > 0)
                for (ssize_t i = 0; i < n; ++i)
                    if (buf[i] == 'q') running = false;
        }
        if (wait < 0) pacer.restart();
        if (running) pacer.stepIfDue();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = desktop::parseOptions(argc, argv, error);
    if (!parsed) return fail(2, error);
    const desktop::Options& opt = *parsed;
    if (opt.help) {
        std::fputs(desktop::usageText(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("ninemoons %s\n", NM_VERSION);
        return 0;
    }

    std::vector<desktop::ScriptLine> script;
    if (!opt.script.empty()) {
        std::ifstream in(opt.script, std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        if (!in || in.bad() || fs::is_directory(opt.script)) return fail(2, "cannot read script " + opt.script);
        if (!desktop::parseScript(text.str(), script, error)) return fail(2, error);
    }

    std::string dataDir = opt.dataDir.empty() ? defaultDataDir() : opt.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir)) return fail(1, "cannot use the data directory " + dataDir);
    auto opened = tk::KeyValueStore::open((fs::path(dataDir) / "ninemoons.db").string());
    if (!opened.store) return fail(1, opened.error);
    tk::KeyValueStore::setShared(opened.store.get());
    if (!opt.serviceUrl.empty()) settings::setServiceBaseUrl(*opened.store, opt.serviceUrl);

    tk::Resources::setRoots({findAssets(argv[0])});
    tk::Resources::setSearchPaths({"fonts", "lang"});

    bool scripted = !script.empty() || !opt.script.empty();
    if (opt.headless) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    if (SDL_Init(SDL_INIT_EVENTS | (opt.headless ? 0 : SDL_INIT_VIDEO)) != 0)
        return fail(1, std::string("cannot start SDL: ") + SDL_GetError() +
                           (opt.headless ? "" : " (without a display, use --headless)"));

    if (!opt.headless && !std::getenv("SDL_VIDEODRIVER")) {
        // With no display SDL falls back to an invisible surface; say so
        // instead of running where nobody can see the app.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_Quit();
            return fail(1, "no display found (use --headless to run without one)");
        }
    }

    auto& director = tk::Director::instance();
    int w = opt.width, h = opt.height;
    if (opt.headless) {
        if (w == 0) { w = 432; h = 936; }
        if (!director.openOffscreen(w, h, &error)) return fail(1, error);
    } else {
        if (w == 0) defaultWindowSize(w, h);
        // The surface the app asks for, before the window is made.
        SurfaceAttributes a = moduleEntry().surfaceAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
        if (!director.openWindow("Nine Moons", w, h, &error)) return fail(1, error);
        std::string icon = tk::Resources::fullPath("img/icon.png");
        if (SDL_Surface* s = icon.empty() ? nullptr : IMG_Load(icon.c_str())) {
            SDL_SetWindowIcon(director.window(), s);
            SDL_FreeSurface(s);
        }
    }

    bool running = true;
    PlatformsHelper::install(std::make_unique<desktop::DesktopHost>(
        opt.offline, !opt.headless && !scripted, [&running] { running = false; }));
    tk::MessageBox::setButtonText(LocalizedString("ok"));
    director.setPresentHook(reportFirstFrame);

    AppEntry& app = moduleEntry();
    if (!app.applicationDidFinishLaunching()) return fail(1, "the app could not start");

    int code = 0;
    if (scripted) {
        // Scripts run on a manual clock with a fixed seed: the same script on
        // the same store gives the same pictures.
        tk::Random::seed(1);
        tk::TestDriver driver(0, 0, tk::TestDriver::Surface::Existing);
        driver.frame();
        if (!desktop::runScript(script, driver, error)) code = fail(1, error);
    } else {
        if (opt.headless) runHeadlessLoop(running);
        else runLoop(app, running);
    }
    PlatformsHelper::install(nullptr);
    director.endScenes();
    director.closeSurface();
    tk::FontCache::clear();
    tk::ImageCache::clear();
    tk::SoundPlayer::shutdown();
    tk::KeyValueStore::setShared(nullptr);
    SDL_Quit();
    return code;
}
