// The desktop host's answers to the app: leaving asks first in the app's own
// message box, in the app's language, and the editing shortcuts of the
// keyboard reach the edit box as its keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "desktop/DesktopHost.h"
#include "desktop/EventPump.h"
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
