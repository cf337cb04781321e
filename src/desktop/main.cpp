// ninemoons: the desktop host of Nine Moons. Opens a portrait window (or an
// offscreen surface), builds the application context, loads the app module
// and runs its frame loop.
#include <SDL.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <memory>
#include <mutex>
#include <sstream>

#include "app/DamagedStore.h"
#include "app/AppEntry.h"
#include "app/ModuleEntry.h"
#include "app/PictureFileCache.h"
#include "app/TextRasterFile.h"
#include "desktop/DesktopHost.h"
#include "desktop/Loops.h"
#include "desktop/Options.h"
#include "desktop/Script.h"
#include "model/Passcode.h"
#include "model/Settings.h"
#include "screens/settings/MidwifeExport.h"
#include "toolkit/ImageFile.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "context/ReminderWatch.h"

namespace fs = std::filesystem;
using namespace nm;

namespace {

bool hasValue(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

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

constexpr int kMinWindowWidth = 320, kMinWindowHeight = 480;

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

Result<std::vector<desktop::ScriptLine>> readScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad() || fs::is_directory(path)) return Failure{"cannot read script " + path};
    return desktop::parseScript(text.str());
}

// The notes are intimate: a data folder made here is its owner's alone,
// whatever the umask (folders above it are made as usual). A folder that
// exists is left as it is; the store guards its own files.
void makePrivateFolder(const fs::path& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec)) return;
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    if (::mkdir(dir.c_str(), 0700) == 0) (void)::chmod(dir.c_str(), 0700);  // the store refuses a folder it cannot use
}

fs::path dataDirOf(const desktop::Options& opt) {
    fs::path dataDir = fs::path(opt.dataDir.empty() ? defaultDataDir() : opt.dataDir).lexically_normal();
    if (!dataDir.has_filename()) dataDir = dataDir.parent_path();  // "dir/"
    return dataDir;
}

Result<std::unique_ptr<KeyValueStore>> openStore(const desktop::Options& opt) {
    fs::path dataDir = dataDirOf(opt);
    makePrivateFolder(dataDir);
    if (!fs::is_directory(dataDir)) return Failure{"cannot use the data directory " + dataDir.string()};
    auto opened = KeyValueStore::open((dataDir / "ninemoons.db").string());
    if (opened && !(*opened)->openingNotice().empty())
        std::fprintf(stderr, "ninemoons: %s\n", (*opened)->openingNotice().c_str());
    if (opened && (*opened)->isDamaged())
        std::fprintf(stderr, "ninemoons: the store %s failed its integrity check; it is kept as it is and nothing is written to it\n",
                     (*opened)->path().c_str());
    return opened;
}

Status openSurface(AppContext& ctx, AppEntry& app, const desktop::Options& opt) {
    tk::Director& director = ctx.director();
    int w = opt.width, h = opt.height;
    if (opt.headless) {
        if (w == 0) {
            w = 432;
            h = 936;
        }
        return director.openOffscreen(w, h);
    }
    if (w == 0) defaultWindowSize(w, h);
    // The surface the app asks for, before the window is made.
    SurfaceAttributes a = app.surfaceAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    if (Status opened = director.openWindow("Nine Moons", w, h); !opened) return opened;
    // Any size the user drags the window to shows the whole app; below this
    // its text would be too small to read.
    SDL_SetWindowMinimumSize(director.window(), kMinWindowWidth, kMinWindowHeight);
    std::string icon = ctx.resources().fullPath("img/icon.png");
    if (SDL_Surface* s = icon.empty() ? nullptr : tk::decodeImage(icon)) {
        SDL_SetWindowIcon(director.window(), s);
        SDL_FreeSurface(s);
    }
    return {};
}

// --export: the files for the midwife, written without a window. A store
// with a passcode gives its notes only to whoever knows it: the code is read
// as one line from standard input, and a wrong or missing one writes nothing.
int runExport(const desktop::Options& opt, std::unique_ptr<KeyValueStore> store, const char* argv0) {
    if (settings::hasPasscode(*store)) {
        std::string code;
        if (!std::getline(std::cin, code)) return fail(1, "a passcode is set: give it on standard input");
        if (!code.empty() && code.back() == '\r') code.pop_back();
        if (!CheckPasscode(*store, code)) return fail(1, "wrong passcode");
    }
    AppContext ctx(std::move(store));
    ctx.resources().setRoots({findAssets(argv0)});
    ctx.resources().setSearchPaths({"fonts", "lang"});
    if (Status written = writeMidwifeExport(ctx, opt.exportFile); !written) return fail(1, written.error());
    return 0;
}

// Due reminders are looked for every so often while the program runs (not
// in scripted runs, whose clock stands still). The timer only wakes the UI
// thread, where the watch reads the store; a wait in between costs nothing.
class RemindersOnTime {
public:
    static constexpr Uint32 kEveryMs = 20000;
    explicit RemindersOnTime(AppContext& ctx) {
        {
            std::lock_guard<std::mutex> lock(shared().mutex);
            shared().ctx = &ctx;
            shared().watch = std::make_shared<ReminderWatch>(ctx, ctx.clock().now());
        }
        m_timer = SDL_AddTimer(kEveryMs, &RemindersOnTime::tick, nullptr);
    }
    ~RemindersOnTime() {
        if (m_timer) SDL_RemoveTimer(m_timer);
        // A tick already running finishes first (it holds the lock); any
        // later one finds no context.
        std::lock_guard<std::mutex> lock(shared().mutex);
        shared().ctx = nullptr;
        shared().watch.reset();
    }
    RemindersOnTime(const RemindersOnTime&) = delete;
    RemindersOnTime& operator=(const RemindersOnTime&) = delete;

private:
    // What SDL's timer thread may reach; it lives for the process, so a tick
    // that outlasts the program's objects still finds its lock.
    struct Shared {
        std::mutex mutex;
        AppContext* ctx = nullptr;
        std::shared_ptr<ReminderWatch> watch;
    };
    static Shared& shared() {
        static Shared s;
        return s;
    }
    // On SDL's timer thread: hands the check to the UI thread.
    static Uint32 tick(Uint32 interval, void*) {
        std::lock_guard<std::mutex> lock(shared().mutex);
        if (AppContext* ctx = shared().ctx) {
            ctx->director().runOnUiThread(
                [watch = shared().watch, &clock = ctx->clock()] { watch->check(clock.now()); });
        }
        return interval;
    }

    SDL_TimerID m_timer = 0;
};

// Everything from the context's birth to its end; the context is gone when
// this returns, before SDL is shut down.
int runApp(const desktop::Options& opt, std::unique_ptr<KeyValueStore> store,
           const std::vector<desktop::ScriptLine>& script, const char* argv0) {
    bool scripted = !opt.script.empty();
    bool running = true;
    AppContext ctx(std::move(store));
    auto host = std::make_unique<desktop::DesktopHost>(ctx, opt.offline, !opt.headless && !scripted,
                                                       [&running] { running = false; });
    // A headless run draws the same whatever the desktop it runs under says.
    if (opt.theme != desktop::Options::Theme::System || opt.headless)
        host->setPrefersDark(opt.theme == desktop::Options::Theme::Dark);
    else
        host->askDesktopSoon();
    desktop::DesktopHost* desktopHost = host.get();
    ctx.platform().install(std::move(host));
    ctx.resources().setRoots({findAssets(argv0)});
    ctx.resources().setSearchPaths({"fonts", "lang"});
    // Beside the store: the pictures as drawn at this size, so that the next
    // start reads them instead of decoding them again.
    ctx.pictures().install(std::make_unique<nm::PictureFileCache>((dataDirOf(opt) / "pictures").string()));
    // And the texts of the first screen, rasterised.
    auto keptTexts = std::make_unique<nm::TextRasterFile>((dataDirOf(opt) / "pictures" / "texts.kept").string());
    nm::TextRasterFile* texts = keptTexts.get();
    ctx.textRasters().install(std::move(keptTexts));
    ctx.setExportFolder(fs::absolute(dataDirOf(opt) / "exports").lexically_normal().string());
    std::unique_ptr<AppEntry> app = moduleEntry(ctx);

    if (Status opened = openSurface(ctx, *app, opt); !opened) return fail(1, opened.error());
    // Told at most once, when the first sound finds no device.
    ctx.sound().setNotice([](const std::string& why) { std::fprintf(stderr, "ninemoons: %s\n", why.c_str()); });
    // Once the first frame is up, its texts are kept for the next start
    // (written on a helper thread that the program's end waits for).
    ctx.director().setPresentHook([texts] {
        texts->flush();
        reportFirstFrame();
    });
    if (!app->applicationDidFinishLaunching()) return fail(1, "the app could not start");

    if (scripted) {
        // Scripts run on a manual clock with a fixed seed: the same script on
        // the same store gives the same pictures.
        ctx.random().seed(1);
        tk::TestDriver driver(ctx, 0, 0, tk::TestDriver::Surface::Existing);
        driver.watchReplies(ctx.http());
        ctx.clock().follow(std::time(nullptr), [&driver] { return driver.now(); });
        // The driver starts with no message shown; a damaged store's
        // question must still come first.
        offerToStartOverIfDamaged(ctx);
        driver.frame();
        if (Status ran = desktop::runScript(script, driver, desktop::stopSignal); !ran) {
            int signal = desktop::stopSignal();
            return fail(signal ? 128 + signal : 1, ran.error());
        }
        return 0;
    }
    RemindersOnTime reminders(ctx);
    if (opt.headless) desktop::runHeadlessLoop(ctx.director(), running);
    else
        desktop::runWindowLoop(ctx.director(), *app, running, [&ctx, desktopHost] {
            // Back in the window: the desktop's appearance may have changed
            // meanwhile (--theme fixes it, and then nothing is asked).
            if (desktopHost->askAgain()) ctx.systemThemeChanged();
        });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures are decoded into large buffers that live for a moment. With
    // glibc's default, freeing one such mapped buffer raises the threshold
    // for mapping, so the next ones come from the heap and their freed
    // space stays resident; a fixed threshold gives every large buffer back
    // when it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    auto parsed = desktop::parseOptions(argc, argv);
    if (!parsed) return fail(2, parsed.error());
    const desktop::Options& opt = *parsed;
    if (opt.help) {
        std::fputs(desktop::usageText(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("ninemoons %s\n", NM_VERSION);
        return 0;
    }

    // Before SDL starts: it would catch both signals for an event queue that
    // a script never reads (a window's loop does read it).
    if ((opt.headless || !opt.script.empty()) && !desktop::catchStopSignals())
        return fail(1, "cannot catch SIGINT and SIGTERM");

    std::vector<desktop::ScriptLine> script;
    if (!opt.script.empty()) {
        auto read = readScript(opt.script);
        if (!read) return fail(2, read.error());
        script = std::move(*read);
    }

    auto store = openStore(opt);
    if (!store) return fail(1, store.error());
    if (!opt.exportFile.empty()) return runExport(opt, std::move(*store), argv[0]);
    if (!opt.serviceUrl.empty()) {
        if (Status set = settings::setServiceBaseUrl(**store, opt.serviceUrl); !set) return fail(1, set.error());
    }

    if (opt.headless) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    // Input methods may compose more than the 32 bytes of a plain editing event.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (!opt.headless && !std::getenv("SDL_VIDEODRIVER")) {
        // SDL would try every video driver in turn, and the Wayland client
        // library prints an error of its own where no compositor runs: ask
        // only for the display the session names, and say ourselves when it
        // names none.
        bool x11 = hasValue("DISPLAY"), wayland = hasValue("WAYLAND_DISPLAY");
        if (!x11 && !wayland) return fail(1, "no display found (use --headless to run without one)");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "wayland,x11" : "x11");
    }
    if (SDL_Init(SDL_INIT_EVENTS | (opt.headless ? 0 : SDL_INIT_VIDEO)) != 0) {
        if (opt.headless) return fail(1, std::string("cannot start SDL: ") + SDL_GetError());
        const char* display = std::getenv(hasValue("WAYLAND_DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY");
        return fail(1, std::string("cannot open the display ") + (display ? display : "") + ": " + SDL_GetError() +
                           " (use --headless to run without one)");
    }
    if (!opt.headless && !std::getenv("SDL_VIDEODRIVER")) {
        // With no display SDL falls back to an invisible surface; say so
        // instead of running where nobody can see the app.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
            SDL_Quit();
            return fail(1, "no display found (use --headless to run without one)");
        }
    }

    int code = runApp(opt, std::move(*store), script, argv[0]);
    SDL_Quit();
    return code;
}
