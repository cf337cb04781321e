/*
 * Runs one counting session at a time and keeps each finished one in the store. Building the
 * screen creates the labels and buttons first, then fills them from m_counter, m_less and the
 * stored sessions. Each button reports its tag to onButtonTouch, which changes that state and then
 * has the labels rewritten from it. A named one-second schedule refreshes the elapsed time while a
 * session runs, and it ends in stopAndKeep, which the stop button and leaving the screen share.
 */
#include "screens/tools/KickLayer.h"

#include <algorithm>

#include "model/Settings.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "ui/CaptionedButton.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kRoundImage[] = "img/bt/btRound.png";
constexpr char kCheckOn[] = "img/bt/btCheckOn.png";
constexpr char kCheckOff[] = "img/bt/btCheckOff.png";
// Used for both the button's scale and the room reserved for it in addControls, so the two stay in
// step.
constexpr float kRoundScale = 1.05f;
// The schedule's name: stopAndKeep cancels the tick by the same key it was started under.
constexpr char kTick[] = "kickTick";

}  // namespace

bool KickLayer::init() {
    if (!Layer::init()) return false;
    if (!initScreen({ScreenId::KickCounter, "img/bg3.jpg", true, std::nullopt})) return false;
    m_layout = ToolLayout::forVisible(m_visibleSize);
    auto kept = loadKickSessions(store());
    // Read before addControlFirst, which draws the box from m_less. With no session kept the box
    // starts clear.
    m_less = !kept.empty() && kept.back().lessThanUsual;
    addControlFirst();
    return true;
}

void KickLayer::addControlFirst() {
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), 5);
    addToolTitle(ctx(), *this, m_layout, "kickTitle");
    auto menu = tk::Menu::create();
    addChild(menu, 3);
    addControls(*menu);
    addInfo(*menu);
    // The labels, the stop layer and the list must exist by now: showCounter and showSessions use
    // them without a null check.
    setLess(m_less);
    showCounter();
    showSessions();
}

// Sizes passed to take() are unscaled, since take() applies the column's scale itself, while font
// sizes and node scales are multiplied by s here. At scale 0.5, take(190) uses 95 units and the
// count is drawn at size 75.
void KickLayer::addControls(tk::Menu& menu) {
    ToolColumn c = m_layout.controls();
    const float s = c.scale;
    m_count = addToolText(ctx(), *this, "count", "0", 150 * s, theme::kCountdown);
    m_count->setPosition(c.x, c.take(190));
    m_elapsed = addToolText(ctx(), *this, "elapsed", "", 45 * s, theme::kText);
    m_elapsed->setPosition(c.x, c.take(80));

    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    float roundY = c.take(400 * kRoundScale + 20);
    if (auto big = MyMenuItemSprite::create(ctx(), kRoundImage, report)) {
        big->setTag(kBig);
        big->setName("big");
        big->setScale(kRoundScale * s);
        big->setPosition(c.x, roundY);
        menu.addChild(big);
    }
    m_bigCaption = addToolText(ctx(), *this, "bigCaption", "", 46 * s, theme::kText, 320 * s);
    m_bigCaption->setPosition(c.x, roundY);
    // addToolText puts labels at order 2, below the menu at 3, so the caption is raised to stay
    // visible on the button.
    m_bigCaption->setLocalZOrder(4);

    // The stop button shows only while a session runs; its own layer and
    // menu hide with it, so a hidden button takes no tap.
    m_stopLayer = tk::Layer::create();
    m_stopLayer->setName("stopLayer");
    addChild(m_stopLayer, 3);
    auto stopMenu = tk::Menu::create();
    m_stopLayer->addChild(stopMenu);
    // The button's height is not scaled by s, so it is divided by s to cancel the multiplication
    // in take(). At scale 0.5 a height of 100 is passed as 200 and takes 100 again; the extra 10
    // shrinks to 5.
    float stopY = c.take(captionedButtonHeight(ctx()) / s + 10);
    addCaptionedButton(ctx(), *stopMenu, *m_stopLayer,
                       {kStop, LocalizedString(ctx(), "kickStop"), {c.x, stopY}, 0.8f * c.width, "stop", ButtonRole::Primary, 55}, report);
}

void KickLayer::addInfo(tk::Menu& menu) {
    ToolColumn c = m_layout.info();
    const float s = c.scale;
    // The box's centre and the text's left edge both scale from the same 40 margin: at scale 1
    // they lie 80 and 140 from the pane's left, at 0.5 they lie 60 and 90.
    const float textLeft = c.left + 40 + 100 * s;

    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    float rowY = c.take(110);
    m_lessBox = MyMenuItemSprite::create(ctx(), kCheckOff, report);
    if (m_lessBox) {
        m_lessBox->setTag(kLess);
        m_lessBox->setName("less");
        m_lessBox->setScale(s);
        m_lessBox->setPosition(c.left + 40 + 40 * s, rowY);
        menu.addChild(m_lessBox);
    }
    auto lessText = addToolText(ctx(), *this, "lessText", localText(ctx(), "kickLess"), 42 * s, theme::kText,
                                c.left + c.width - textLeft - 20);
    lessText->setAlignment(tk::TextAlign::Left);
    lessText->setAnchorPoint({0, 0.5f});
    lessText->setPosition(textLeft, rowY);

    // The line takes the room of the longer of its two texts.
    m_line = addToolText(ctx(), *this, "line", localText(ctx(), "kickLine"), 42 * s, theme::kText, c.width - 80);
    float lineHeight = m_line->getContentSize().height;
    m_line->setString(localText(ctx(), "kickCallNow"));
    lineHeight = std::max(lineHeight, m_line->getContentSize().height);
    // The measured height already includes the scaled font, hence the division by s. The text left
    // in the label by measuring is replaced when showCounter runs.
    m_line->setPosition(c.x, c.take(lineHeight / s + 24));

    // The number of lines made here also limits how many sessions showSessions asks for.
    m_sessions = addToolList(ctx(), *this, c, "lastHeading", "kickLast", 50, "session", m_layout.sideBySide ? 3 : kShownSessions);
}

void KickLayer::onButtonTouch(int tag) {
    playTouchSound();
    const std::int64_t now = ctx().clock().now();
    switch (tag) {
        case kBig:
            if (m_counter.isRunning()) {
                m_counter.tap();
            } else {
                m_counter.start(now);
                setLess(false);  // each session is marked on its own
                schedule([this](float) { showCounter(); }, 1.0f, kTick);
            }
            break;
        case kStop: stopAndKeep(); break;
        case kLess:
            // While a session runs the mark goes with it when it stops;
            // between sessions it changes the one she has just kept.
            if (!m_counter.isRunning() && !saved(markLastKickSession(store(), !m_less))) break;
            // Reached while a session runs, where the store is not touched, or once saved() has
            // returned true. Otherwise the break above leaves the box as it was.
            setLess(!m_less);
            showSessions();
            break;
        default: return;
    }
    showCounter();
}

// Updates only the flag and the box. The advice line's text and colour follow in showCounter, so a
// caller has to run that afterwards. Both images are changed so that the box keeps its state while
// pressed.
void KickLayer::setLess(bool less) {
    m_less = less;
    if (!m_lessBox) return;
    m_lessBox->setNormalImage(m_less ? kCheckOn : kCheckOff);
    m_lessBox->setSelectedImage(m_less ? kCheckOn : kCheckOff);
}

void KickLayer::stopAndKeep() {
    // Makes a second call harmless: leaving after the stop button finds no running session and
    // saves nothing twice.
    if (!m_counter.isRunning()) return;
    unschedule(kTick);
    // m_less is left as it is, so the box now shows the mark of the session just kept, and the
    // next tick of the box changes that one.
    saved(saveKickSession(store(), m_counter.stop(ctx().clock().now(), m_less)));
    showSessions();
}

void KickLayer::onExit() {
    // Leaving mid-session (the menu, the back key) keeps what was counted.
    stopAndKeep();
    Screen::onExit();
}

// Rewrites every changing label from the current state, so it can be called after any change and
// by the tick without knowing what changed.
void KickLayer::showCounter() {
    const std::int64_t now = ctx().clock().now();
    bool running = m_counter.isRunning();
    m_count->setString(std::to_string(m_counter.count()));
    m_elapsed->setString(localText(ctx(), "kickMovements") + "  ·  " + clockText(m_counter.elapsed(now)));
    m_bigCaption->setString(localText(ctx(), running ? "kickTap" : "kickStart"));
    m_stopLayer->setVisible(running);
    m_line->setString(localText(ctx(), m_less ? "kickCallNow" : "kickLine"));
    m_line->setColor(m_less ? theme::kAlert : theme::kText);
}

void KickLayer::showSessions() {
    // Read from the store again on each call, so a session just kept or a changed mark shows
    // without a second copy to maintain.
    auto last = lastKickSessions(loadKickSessions(store()), m_sessions.lines.size());
    bool dayFirst = settings::isVietnameseDateOrder(store());
    std::vector<std::string> texts;
    for (const KickSession& k : last) {
        std::string text = dayAndTimeText(k.start, dayFirst) + "  ·  " + std::to_string(k.count) + " " +
                           localText(ctx(), "kickMovements") + "  ·  " + clockText(k.seconds);
        if (k.lessThanUsual) text += "  ·  " + localText(ctx(), "kickLessShort");
        texts.push_back(std::move(text));
    }
    m_sessions.show(texts, localText(ctx(), "kickNone"));
}

}  // namespace nm
