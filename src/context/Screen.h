#pragma once
// Screen: the pattern every screen follows, written once.
//
// A screen is a full-screen layer, the only child of its own scene. Building
// it (`make`, with the application context it is for, then `initScreen`,
// called from the subclass's init) does, in order: take that context (and
// through it the store), read the visible size, add
// the background sprite scaled to cover the visible area, register the key
// listener (the back key runs `onBackKey`, which follows the back-key table
// unless the screen overrides it), optionally a swallowing touch listener
// whose began closes the slide-out menu and claims the touch, stop background
// music, and apply the screen's advert rule for being built.
//
// A screen owns the requests it sends (`keep`): they end, unanswered, when it
// is left (goTo, or its scene replaced), so no reply ever reaches a screen
// the user has gone from.
//
// Every store write a screen makes on the user's behalf goes through
// `saved(...)`, the one way the user learns that something was not stored.
//
// A screen built from the context alone derives from ScreenOf, which gives it
// `create`, `createScene` and its class name for scene dumps:
//
//   class PassLogin : public ScreenOf<PassLogin, "PassLogin"> {
//   public:
//       bool init() override { return initScreen({ScreenId::PassLogin, "img/bg2.jpg"}); }
//   };
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/Result.h"
#include "platform/HttpClient.h"
#include "toolkit/Layer.h"
#include "toolkit/Sprite.h"
#include "context/Advert.h"
#include "context/AppContext.h"
#include "context/Navigation.h"

namespace nm {

class KeyValueStore;

struct ScreenSetup {
    ScreenId id;
    const char* background = nullptr;        // cover image; none when null
    bool touchListener = true;               // a swallowing one-touch listener
    std::optional<AdScreen> advertWhenBuilt; // the advert rule's "built" moment
};

class Screen : public tk::Layer {
public:
    // Allocates and initialises a screen of `ctx`; null when init fails.
    template <class T, class... Args>
    static std::shared_ptr<T> make(AppContext& ctx, Args&&... args) {
        auto screen = std::make_shared<T>();
        screen->m_ctx = &ctx;
        if (!screen->init(std::forward<Args>(args)...)) return nullptr;
        return screen;
    }
    // An empty scene with the screen as its only child; null when the screen
    // cannot be built.
    template <class T, class... Args>
    static tk::ScenePtr makeScene(AppContext& ctx, Args&&... args) {
        auto screen = make<T>(ctx, std::forward<Args>(args)...);
        if (!screen) return nullptr;
        auto scene = tk::Scene::create();
        scene->addChild(screen);
        return scene;
    }

    ScreenId screenId() const { return m_id; }
    // A fresh scene of this screen, as navigation would build it now (a
    // window of another shape lays the screen out again through it).
    virtual tk::ScenePtr sceneAgain() const;
    const char* className() const override { return "Screen"; }

protected:
    bool initScreen(const ScreenSetup& setup);

    // The back key. By default the back-key table: quit, closeLayer, or leave
    // for home or settings with the screen's advert chance.
    virtual void onBackKey();
    // Closes the open panel or dialog, or leaves the screen (screens that
    // have panels override it).
    virtual void closeLayer() {}
    // The screen's own touch listener; began closes the slide-out menu and
    // remembers the position.
    virtual bool touchBegan(tk::Touch& touch);
    virtual void touchMoved(tk::Touch& touch) { m_lastTouch = touch.location; }
    virtual void touchEnded(tk::Touch&) {}

    // Every button press starts with the touch sound.
    void playTouchSound();

    // True when the write went through; otherwise tells the user, in a
    // message box, that what she changed was not saved, and returns false.
    bool saved(const Status& written);

    // Leaves for the screen; the transfers of this one end at once.
    bool goTo(ScreenId id);
    // Holds the transfer until it is answered or the screen is left.
    void keep(nm::Transfer transfer);
    void onExit() override;
    void advert(AdScreen screen, AdMoment moment);

    AppContext& ctx() const { return *m_ctx; }
    KeyValueStore& store() const { return *m_store; }
    tk::Size visibleSize() const { return m_visibleSize; }

    AppContext* m_ctx = nullptr;
    KeyValueStore* m_store = nullptr;
    tk::Size m_visibleSize;
    tk::Vec2 m_lastTouch;
    std::shared_ptr<tk::Sprite> m_background;

private:
    ScreenId m_id = ScreenId::Placeholder;
    std::optional<AdScreen> m_advertScreen;
    std::vector<nm::Transfer> m_transfers;
};

// A class name as a template argument (ScreenOf's second one).
template <std::size_t N>
struct ScreenName {
    constexpr ScreenName(const char (&name)[N]) { std::copy_n(name, N, text); }
    char text[N];
};

// What every screen made from the context alone declares alike.
template <class T, ScreenName Name>
class ScreenOf : public Screen {
public:
    static std::shared_ptr<T> create(AppContext& ctx) { return Screen::make<T>(ctx); }
    static tk::ScenePtr createScene(AppContext& ctx) { return Screen::makeScene<T>(ctx); }
    const char* className() const override { return Name.text; }
};

// Replaces the running screen by a fresh build of itself, laid out in the
// visible size the director has now; a scene that holds no screen stays.
void relayoutRunningScreen(tk::Director& director);

// The sprite scaled uniformly so that it covers the whole visible area,
// centred (backgrounds and cover images).
std::shared_ptr<tk::Sprite> makeCoverSprite(tk::Runtime& runtime, const char* image, tk::Size visible);

}  // namespace nm
