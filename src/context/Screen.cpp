#include "context/Screen.h"

#include <algorithm>

#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "model/Settings.h"
#include "toolkit/Director.h"

namespace nm {

std::shared_ptr<tk::Sprite> makeCoverSprite(tk::Runtime& runtime, const char* image, tk::Size visible) {
    auto sprite = tk::Sprite::create(runtime, image);
    if (!sprite) return nullptr;
    tk::Size s = sprite->getContentSize();
    float scale = std::max(visible.width / s.width, visible.height / s.height);
    sprite->setScale(scale);
    sprite->setPosition(visible.width / 2, visible.height / 2);
    return sprite;
}

bool Screen::initScreen(const ScreenSetup& setup) {
    m_id = setup.id;
    m_advertScreen = setup.advertWhenBuilt;
    // The context was given by make(), before init.
    m_store = &m_ctx->store();
    m_visibleSize = m_ctx->director().visibleSize();
    setContentSize(m_visibleSize);
    // Every label of the screen, and any message box over it, is drawn at
    // the text size she chose.
    m_ctx->fonts().setTextScale(settings::textScale(settings::textSize(*m_store)));

    if (setup.background) {
        m_background = makeCoverSprite(ctx(), setup.background, m_visibleSize);
        if (m_background) addChild(m_background, -100);
    }

    auto keys = std::make_shared<tk::KeyListener>();
    keys->onReleased = [this](tk::KeyCode) {
        onBackKey();
        return true;
    };
    addKeyListener(keys);

    if (setup.touchListener) {
        auto touch = std::make_shared<tk::TouchListener>();
        touch->swallow = true;
        touch->onBegan = [this](tk::Touch& t) { return touchBegan(t); };
        touch->onMoved = [this](tk::Touch& t) { touchMoved(t); };
        touch->onEnded = [this](tk::Touch& t) { touchEnded(t); };
        addTouchListener(touch);
    }

    if (m_ctx->sound().isBackgroundMusicPlaying()) m_ctx->sound().stopBackgroundMusic();
    if (m_advertScreen) advert(*m_advertScreen, AdMoment::Built);
    return true;
}

bool Screen::touchBegan(tk::Touch& touch) {
    m_ctx->fastCode().CloseMnLayer();
    m_lastTouch = touch.location;
    return true;
}

void Screen::onBackKey() {
    switch (backActionFor(m_id)) {
        case BackAction::QuitGame: m_ctx->platform().quitGame(); break;
        case BackAction::CloseLayer: closeLayer(); break;
        case BackAction::LeaveToHome:
            if (m_id == ScreenId::Chart) {
                // Home is built first (and sets the flag); the chance applies after.
                goTo(ScreenId::Home);
                if (m_advertScreen) advert(*m_advertScreen, AdMoment::BackKey);
            } else {
                if (m_advertScreen) advert(*m_advertScreen, AdMoment::BackKey);
                goTo(ScreenId::Home);
            }
            break;
        case BackAction::LeaveToSettings:
            if (m_advertScreen) advert(*m_advertScreen, AdMoment::BackKey);
            goTo(ScreenId::Settings);
            break;
    }
}

void Screen::playTouchSound() { m_ctx->sound().playEffect("touch.mp3"); }

bool Screen::saved(const Status& written) {
    if (written) return true;
    m_ctx->messages().show(LocalizedString(*m_ctx, "Message"), LocalizedString(*m_ctx, "wNotSaved"));
    return false;
}

bool Screen::goTo(ScreenId id) {
    if (!m_ctx->navigation().goTo(id)) return false;
    // Left from this moment: no reply of this screen's is handled any more,
    // even one that waits in the frame that takes the next screen in.
    m_transfers.clear();
    return true;
}

void Screen::keep(nm::Transfer transfer) {
    std::erase_if(m_transfers, [](const nm::Transfer& t) { return !t.active(); });
    m_transfers.push_back(std::move(transfer));
}

void Screen::onExit() {
    m_transfers.clear();
    tk::Layer::onExit();
}

void Screen::advert(AdScreen screen, AdMoment moment) { applyAdvertRule(*m_ctx, screen, moment); }

tk::ScenePtr Screen::sceneAgain() const {
    // A request in flight would end unanswered with the old build (a backup
    // cut off by a window drag): such a screen keeps its layout.
    for (const auto& t : m_transfers)
        if (t.active()) return nullptr;
    return m_ctx->navigation().sceneFor(m_id);
}

void relayoutRunningScreen(tk::Director& director) {
    auto scene = director.runningScene();
    if (!scene || scene->getChildren().empty()) return;
    auto* screen = dynamic_cast<Screen*>(scene->getChildren().front().get());
    if (!screen) return;
    if (auto again = screen->sceneAgain()) director.replaceScene(again);
}

}  // namespace nm
