#include "app/Screen.h"

#include <algorithm>

#include "platform/PlatformsHelper.h"
#include "toolkit/Director.h"
#include "toolkit/KeyValueStore.h"
#include "toolkit/SoundPlayer.h"

namespace nm {

std::shared_ptr<tk::Sprite> makeCoverSprite(const char* image, tk::Size visible) {
    auto sprite = tk::Sprite::create(image);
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
    m_store = &tk::KeyValueStore::shared();
    m_visibleSize = tk::Director::instance().visibleSize();
    setContentSize(m_visibleSize);

    if (setup.background) {
        m_background = makeCoverSprite(setup.background, m_visibleSize);
        if (m_background) addChild(m_background, -100);
    }

    auto keys = std::make_shared<tk::KeyListener>();
    keys->onReleased = [this](tk::KeyCode) { onBackKey(); };
    addKeyListener(keys);

    if (setup.touchListener) {
        auto touch = std::make_shared<tk::TouchListener>();
        touch->swallow = true;
        touch->onBegan = [this](tk::Touch& t) { return touchBegan(t); };
        touch->onMoved = [this](tk::Touch& t) { touchMoved(t); };
        touch->onEnded = [this](tk::Touch& t) { touchEnded(t); };
        addTouchListener(touch);
    }

    if (tk::SoundPlayer::isBackgroundMusicPlaying()) tk::SoundPlayer::stopBackgroundMusic();
    if (m_advertScreen) applyAdvertRule(*m_advertScreen, AdMoment::Built, *m_store);
    return true;
}

bool Screen::touchBegan(tk::Touch& touch) {
    closeSlideMenu();
    m_lastTouch = touch.location;
    return true;
}

void Screen::onBackKey() {
    switch (backActionFor(m_id)) {
        case BackAction::QuitGame: PlatformsHelper::quitGame(); break;
        case BackAction::CloseLayer: closeLayer(); break;
        case BackAction::LeaveToHome:
            if (m_id == ScreenId::Chart) {
                // Home is built first (and sets the flag); the chance applies after.
                goTo(ScreenId::Home);
                if (m_advertScreen) applyAdvertRule(*m_advertScreen, AdMoment::BackKey, *m_store);
            } else {
                if (m_advertScreen) applyAdvertRule(*m_advertScreen, AdMoment::BackKey, *m_store);
                goTo(ScreenId::Home);
            }
            break;
        case BackAction::LeaveToSettings:
            if (m_advertScreen) applyAdvertRule(*m_advertScreen, AdMoment::BackKey, *m_store);
            goTo(ScreenId::Settings);
            break;
    }
}

void Screen::playTouchSound() { tk::SoundPlayer::playEffect("touch.mp3"); }

}  // namespace nm
