// The desktop host's answers to the app: leaving asks first in the app's own
// message box, in the app's language, and the editing shortcuts of the
// keyboard reach the edit box as its keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/DesktopHost.h"
#include "desktop/EventPump.h"
#include "desktop/Options.h"
#include "model/Settings.h"
#include "toolkit/Layer.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"

namespace nm {
namespace {

struct Leaving : ::testing::Test {
    AppContext ctx{KeyValueStore::openInMemory()};
    int quits = 0;
    std::unique_ptr<tk::TestDriver> drive;
    void SetUp() override {
        ctx.resources().setRoots({NM_ASSETS_DIR});
        ctx.resources().setSearchPaths({"fonts", "lang"});
        ctx.platform().install(std::make_unique<desktop::DesktopHost>(ctx, true, true, [this] { ++quits; }));
        drive = std::make_unique<tk::TestDriver>(ctx, 540, 1170);
        drive->run(tk::Scene::create());
    }
};

TEST_F(Leaving, AsksInTheAppsOwnBoxAndLeavesOnlyWhenTheUserSaysSo) {
    ctx.platform().quitGame();
    drive->frame();
    ASSERT_EQ(drive->messages().size(), 1u);
    EXPECT_EQ(drive->messages()[0].title, LocalizedString(ctx, "dtQuitTitle"));
    drive->back();
    EXPECT_EQ(quits, 0);
    ctx.platform().quitGame();
    drive->enter();
    EXPECT_EQ(quits, 1);
}

TEST_F(Leaving, TheButtonsSpeakTheAppsLanguage) {
    ASSERT_TRUE(settings::setLanguage(ctx.store(), "Localized_vn.json"));
    ctx.texts().purge();
    ctx.platform().quitGame();
    drive->frame();
    auto overlayText = [&](const std::string& text) {
        std::function<bool(const tk::NodePtr&)> has = [&](const tk::NodePtr& n) {
            if (n->describedText() == text) return true;
            for (auto& c : n->getChildren())
                if (has(c)) return true;
            return false;
        };
        for (auto& c : ctx.director().overlay().getChildren())
            if (has(c)) return true;
        return false;
    };
    EXPECT_TRUE(overlayText("Thoát"));
    EXPECT_TRUE(overlayText("Ở lại"));
    EXPECT_TRUE(overlayText("Thoát Nine Moons?"));
}

TEST(EditingShortcuts, KeysAndShortcutsMapToTheEditBoxsKeys) {
    struct Case { SDL_Keycode sym; Uint16 mod; tk::KeyCode expected; };
    const Case cases[] = {
        {SDLK_BACKSPACE, KMOD_NONE, tk::KeyCode::Backspace}, {SDLK_DELETE, KMOD_NONE, tk::KeyCode::Delete},
        {SDLK_LEFT, KMOD_NONE, tk::KeyCode::Left},           {SDLK_RIGHT, KMOD_NONE, tk::KeyCode::Right},
        {SDLK_HOME, KMOD_NONE, tk::KeyCode::Home},           {SDLK_END, KMOD_NONE, tk::KeyCode::End},
        {SDLK_a, KMOD_LCTRL, tk::KeyCode::SelectAll},        {SDLK_c, KMOD_RCTRL, tk::KeyCode::Copy},
        {SDLK_x, KMOD_LCTRL, tk::KeyCode::Cut},              {SDLK_v, KMOD_LGUI, tk::KeyCode::Paste},
        {SDLK_INSERT, KMOD_LSHIFT, tk::KeyCode::Paste},      {SDLK_INSERT, KMOD_LCTRL, tk::KeyCode::Copy},
        {SDLK_DELETE, KMOD_LSHIFT, tk::KeyCode::Cut},        {SDLK_v, KMOD_NONE, tk::KeyCode::Other},
        {SDLK_a, KMOD_LSHIFT, tk::KeyCode::Other},           {SDLK_F5, KMOD_NONE, tk::KeyCode::Other},
    };
    for (const Case& c : cases) {
        SDL_Keysym key{};
        key.sym = c.sym;
        key.mod = c.mod;
        EXPECT_EQ(desktop::editingKey(key), c.expected) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    }
}

}  // namespace
}  // namespace nm

namespace nm::desktop {
namespace {

// GTK_THEME's dark variant wins; otherwise only freedesktop's prefer-dark
// (as gsettings prints it, quoted, with its newline) darkens the screens.
TEST(DesktopAppearance, DarkWhenGtkThemeNamesItsDarkVariantOrTheColorSchemePrefersDark) {
    const struct {
        const char* gtkTheme;
        const char* colorScheme;
        bool dark;
    } cases[] = {
        {nullptr, "'prefer-dark'\n", true},
        {nullptr, "'prefer-light'\n", false},
        {nullptr, "'default'\n", false},
        {nullptr, "", false},
        {"Adwaita:dark", "", true},
        {"Adwaita:dark", "'prefer-light'\n", true},
        {"Adwaita", "'prefer-dark'\n", true},
        {"Adwaita-dark", "", false},  // a theme's own name, not its dark variant
        {":dark", "", true},
        {"dark", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.gtkTheme ? c.gtkTheme : "(unset)") + " / " + c.colorScheme);
        EXPECT_EQ(desktopPrefersDark(c.gtkTheme, c.colorScheme), c.dark);
    }
}

// The desktop is asked once, and again only after askAgain (the window took
// the focus); a fixed answer (--theme) is never replaced by the desktop's.
TEST(DesktopAppearance, TheDesktopsAnswerIsKeptUntilAskedAgainAndAFixedAnswerHolds) {
    AppContext ctx{KeyValueStore::openInMemory()};
    DesktopHost host(ctx, true, false, [] {});
    const char* before = std::getenv("GTK_THEME");
    const std::string kept = before ? before : "";
    ::setenv("GTK_THEME", "Adwaita:dark", 1);
    EXPECT_TRUE(host.systemPrefersDark());
    ::setenv("GTK_THEME", "Adwaita", 1);
    EXPECT_TRUE(host.systemPrefersDark());  // kept
    EXPECT_TRUE(host.askAgain());
    EXPECT_EQ(host.systemPrefersDark(), desktopPrefersDark("Adwaita", readColorScheme()));
    host.setPrefersDark(true);
    EXPECT_FALSE(host.askAgain());
    EXPECT_TRUE(host.systemPrefersDark());
    host.setPrefersDark(false);
    ::setenv("GTK_THEME", "Adwaita:dark", 1);
    EXPECT_FALSE(host.askAgain());
    EXPECT_FALSE(host.systemPrefersDark());
    // Asked ahead, the answer read later is the one asked at once.
    DesktopHost early(ctx, true, false, [] {});
    ::setenv("GTK_THEME", "Adwaita", 1);
    early.askDesktopSoon();
    EXPECT_EQ(early.systemPrefersDark(), desktopPrefersDark("Adwaita", readColorScheme()));
    if (before) ::setenv("GTK_THEME", kept.c_str(), 1);
    else ::unsetenv("GTK_THEME");
}

TEST(DesktopOptions, ThemeTakesLightDarkOrSystemAndRefusesAnythingElse) {
    auto parse = [](std::vector<std::string> args) {
        args.insert(args.begin(), "ninemoons");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return parseOptions(int(argv.size()), argv.data());
    };
    EXPECT_EQ(parse({})->theme, Options::Theme::System);
    EXPECT_EQ(parse({"--theme", "system"})->theme, Options::Theme::System);
    EXPECT_EQ(parse({"--theme", "light"})->theme, Options::Theme::Light);
    EXPECT_EQ(parse({"--theme", "dark", "--headless"})->theme, Options::Theme::Dark);
    for (auto bad : std::vector<std::vector<std::string>>{{"--theme"}, {"--theme", "Dark"}, {"--theme", ""},
                                                          {"--theme", "night"}})
        EXPECT_FALSE(parse(bad)) << bad.size();
}

}  // namespace
}  // namespace nm::desktop
