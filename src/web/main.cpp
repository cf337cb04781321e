// The browser host of Nine Moons: the same app module as the desktop
// program, in a canvas. The store lives in /data, an IndexedDB-backed file
// system that the page loads before main() runs (site/pre.js); SQLite's
// fsync on it waits (ASYNCIFY) until IndexedDB has the file, so a save the
// screen shows as done is kept.
//
// One loop runs the app, sleeping between frames (emscripten_sleep hands the
// page back to the browser). Everything the page asks of the app (the test
// driver's actions, text from the phone's keyboard, the back gesture, a
// scene dump) waits in the page's queue until this loop takes it: app code
// never runs from a browser callback, which may come while the app is
// suspended in the middle of a frame.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "app/AppEntry.h"
#include "app/ModuleEntry.h"
#include "desktop/EventPump.h"
#include "desktop/FramePacer.h"
#include "model/Settings.h"
#include "toolkit/SceneDump.h"
#include "platform/web/WebFetch.h"
#include "context/AppContext.h"
#include "context/ReminderWatch.h"
#include "context/LocalizedString.h"
#include "web/WebHost.h"

using namespace nm;

namespace {

// clang-format off
// The next queued page action as one line ("down X Y", "type TEXT", ...),
// or 0 when there is none.
EM_JS(char*, nm_page_next_action, (), {
    var q = Module.nmActions;
    if (!q || !q.length) return 0;
    var line = q.shift();
    var size = lengthBytesUTF8(line) + 1;
    var p = _malloc(size);
    stringToUTF8(line, p, size);
    return p;
});
EM_JS(int, nm_page_pending_actions, (), { return Module.nmActions ? Module.nmActions.length : 0; });
EM_JS(void, nm_page_answer, (int id, const char* text), {
    if (Module.nmAnswer) Module.nmAnswer(id, UTF8ToString(text));
});
EM_JS(void, nm_page_first_frame, (), { if (Module.nmFirstFrame) Module.nmFirstFrame(); });
EM_JS(void, nm_page_wants_text, (int wants), { if (Module.nmWantsText) Module.nmWantsText(!!wants); });
// The folder the page was served from: the service that serves the page
// answers under it, on the same origin.
EM_JS(char*, nm_page_base_url, (), {
    var path = location.pathname;
    var base = location.origin + path.substring(0, path.lastIndexOf('/') + 1);
    var size = lengthBytesUTF8(base) + 1;
    var p = _malloc(size);
    stringToUTF8(base, p, size);
    return p;
});
// clang-format on

// A design point as the window coordinates SDL's mouse events carry.
void pushMouse(tk::Director& d, Uint32 type, float x, float y) {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(d.window(), &ww, &wh);
    float ratio = float(d.pixelWidth()) / float(std::max(1, ww));
    tk::Vec2 p = d.designToPixels({x, y});
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = int(p.x / ratio);
        e.motion.y = int(p.y / ratio);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(p.x / ratio);
        e.button.y = int(p.y / ratio);
    }
    e.button.windowID = SDL_GetWindowID(d.window());
    SDL_PushEvent(&e);
}

// One action of the page's queue. Pointer actions become SDL events, so
// they take the same road as the finger's; text goes to the focused box.
void perform(AppContext& ctx, const std::string& line) {
    tk::Director& d = ctx.director();
    std::istringstream in(line);
    std::string word;
    in >> word;
    float x = 0, y = 0;
    if (word == "down" || word == "move" || word == "up") {
        in >> x >> y;
        pushMouse(d, word == "down" ? SDL_MOUSEBUTTONDOWN : word == "up" ? SDL_MOUSEBUTTONUP : SDL_MOUSEMOTION, x, y);
    } else if (word == "back") {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&e);
    } else if (word == "type" || word == "compose") {
        int cursor = 0;
        if (word == "compose") in >> cursor;
        std::string text = line.size() > in.tellg() && in.tellg() >= 0 ? line.substr(std::size_t(in.tellg()) + 1) : "";
        if (word == "type") d.textInput(text);
        else d.textEditing(text, cursor);
    } else if (word == "key") {
        std::string key;
        in >> key;
        if (key == "backspace") d.keyReleased(tk::KeyCode::Backspace);
        else if (key == "enter") d.keyReleased(tk::KeyCode::Enter);
        else if (key == "left") d.keyPressed(tk::KeyCode::Left);
        else if (key == "right") d.keyPressed(tk::KeyCode::Right);
    } else if (word == "sync") {
        int id = 0;
        in >> id;
        nm_page_answer(id, "");
    } else if (word == "dump") {
        int id = 0;
        in >> id;
        nm_page_answer(id, tk::dumpScene(d).c_str());
    } else if (word == "pdfFailed") {
        // The page could not draw the PDF report it was handed (WebDownload.cpp).
        ctx.messages().show(LocalizedString(ctx, "Message"), LocalizedString(ctx, "exportPdfFailed"));
    } else if (word == "played") {
        int id = 0;
        in >> id;
        std::string names;
        for (const std::string& n : ctx.sound().playedEffects()) names += n + "\n";
        nm_page_answer(id, names.c_str());
    }
}

std::unique_ptr<KeyValueStore> openStore() {
    auto opened = KeyValueStore::open("/data/ninemoons.db");
    if (!opened) {
        std::fprintf(stderr, "ninemoons: %s\n", opened.error().c_str());
        return nullptr;
    }
    if (!(*opened)->openingNotice().empty()) std::fprintf(stderr, "ninemoons: %s\n", (*opened)->openingNotice().c_str());
    return std::move(*opened);
}

constexpr Uint32 kReminderEveryMs = 20000;

void run(AppContext& ctx, AppEntry& app) {
    tk::Director& director = ctx.director();
    desktop::EventPump pump(director, app);
    desktop::FramePacer pacer(director);
    bool running = true, wantedText = false;
    // Due reminders are looked for every so often, as on the desktop; the
    // page has one thread, so the loop itself does it.
    ReminderWatch reminders(ctx, ctx.clock().now());
    Uint32 remindersChecked = SDL_GetTicks();
    while (running) {
        nm::collectFinishedFetches();
        if (SDL_GetTicks() - remindersChecked >= kReminderEveryMs) {
            remindersChecked = SDL_GetTicks();
            reminders.check(ctx.clock().now());
        }
        // One page action a frame: a drag's steps are frames apart, as a
        // finger's are.
        if (char* line = nm_page_next_action()) {
            perform(ctx, line);
            std::free(line);
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) pump.handle(e, running);
        pacer.stepIfDue();
        bool wants = director.textInputClient() != nullptr;
        if (wants != wantedText) nm_page_wants_text(wants);
        wantedText = wants;
        // With nothing moving, wake often enough that a tap is answered at
        // once; with actions queued, at the next turn of the browser.
        int wait = pacer.waitMs();
        if (nm_page_pending_actions() > 0) wait = 0;
        emscripten_sleep(unsigned(wait < 0 ? 10 : std::min(wait, 10)));
        if (wait < 0) pacer.restart();
    }
}

}  // namespace

int main() {
    auto store = openStore();
    if (!store) return 1;
    char* base = nm_page_base_url();
    Status set = settings::setServiceBaseUrl(*store, base);
    std::free(base);
    if (!set) std::fprintf(stderr, "ninemoons: %s\n", set.error().c_str());
    // Keys go to the canvas (and the page's text box), not the whole page.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "ninemoons: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    {
        AppContext ctx(std::move(store));
        ctx.platform().install(std::make_unique<web::WebHost>(ctx));
        ctx.resources().setRoots({"/assets"});
        ctx.resources().setSearchPaths({"fonts", "lang"});
        // Exports are written into the page's own store, beside the notes.
        ctx.setExportFolder("/data/exports");
        std::unique_ptr<AppEntry> app = moduleEntry(ctx);
        double cssW = 390, cssH = 844;
        emscripten_get_element_css_size("#canvas", &cssW, &cssH);
        if (Status opened = ctx.director().openWindow("Nine Moons", std::max(1, int(cssW)), std::max(1, int(cssH)));
            !opened) {
            std::fprintf(stderr, "ninemoons: %s\n", opened.error().c_str());
            return 1;
        }
        ctx.sound().setNotice([](const std::string& why) { std::fprintf(stderr, "ninemoons: %s\n", why.c_str()); });
        ctx.director().setPresentHook([] {
            static bool told = false;
            if (!told) nm_page_first_frame();
            told = true;
        });
        if (!app->applicationDidFinishLaunching()) {
            std::fprintf(stderr, "ninemoons: the app could not start\n");
            return 1;
        }
        run(ctx, *app);
    }
    SDL_Quit();
    return 0;
}
