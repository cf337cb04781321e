/*
 * Runs the contraction timer from two sources, the sessions in m_sessions and the clock. init()
 * loads the sessions, addControlFirst() places the labels, and refresh() fills them at setup,
 * after a press of the big button and on a one-second tick. refresh() uses labels from
 * addControls() and the list from addInfo(), so it must run after both.
 */
#include "screens/tools/ContractionLayer.h"

#include "model/KickSessions.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "context/AppContext.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kRoundImage[] = "img/bt/btRound.png";
constexpr float kRoundScale = 1.2f;
constexpr char kTick[] = "contractionTick";

}  // namespace

bool ContractionLayer::init() {
    if (!Layer::init()) return false;
    if (!initScreen({ScreenId::Contractions, "img/bg3.jpg", true, std::nullopt})) return false;
    m_layout = ToolLayout::forVisible(m_visibleSize);
    m_sessions = loadContractionSessions(store());
    addControlFirst();
    return true;
}

void ContractionLayer::addControlFirst() {
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), 5);
    addToolTitle(ctx(), *this, m_layout, "ctTitle");
    auto menu = tk::Menu::create();
    addChild(menu, 3);
    addControls(*menu);
    addInfo();
    refresh();
    // The running contraction's time and the last hour move on by themselves.
    schedule([this](float) { refresh(); }, 1.0f, kTick);
}

void ContractionLayer::addControls(tk::Menu& menu) {
    ToolColumn c = m_layout.controls();
    const float s = c.scale;
    float roundY = c.take(400 * kRoundScale + 40);
    if (auto big = MyMenuItemSprite::create(ctx(), kRoundImage, [this](tk::MenuItem& i) { onButtonTouch(i.getTag()); })) {
        big->setTag(kBig);
        big->setName("big");
        big->setScale(kRoundScale * s);
        big->setPosition(c.x, roundY);
        menu.addChild(big);
    }
    m_bigCaption = addToolText(ctx(), *this, "bigCaption", "", 48 * s, theme::kText, 300 * s);
    m_captionIdleY = roundY;
    // A running contraction moves the caption up by 45 to make room for the time, which stands 75
    // below the centre, both times the column's scale.
    m_captionRunningY = roundY + 45 * s;
    m_bigCaption->setPosition(c.x, m_captionIdleY);
    m_bigCaption->setLocalZOrder(4);
    m_running = addToolText(ctx(), *this, "running", "", 60 * s, theme::kCountdown);
    m_running->setPosition(c.x, roundY - 75 * s);
    m_running->setLocalZOrder(4);

    auto heading = addToolText(ctx(), *this, "hourHeading", localText(ctx(), "ctHour"), 48 * s, theme::kText);
    heading->setPosition(c.x, c.take(80));
    m_hourCount = addToolText(ctx(), *this, "hour.count", "", 42 * s, theme::kGuidance);
    m_hourCount->setPosition(c.x, c.take(60));
    m_hourLength = addToolText(ctx(), *this, "hour.length", "", 42 * s, theme::kGuidance);
    m_hourLength->setPosition(c.x, c.take(60));
    m_hourGap = addToolText(ctx(), *this, "hour.gap", "", 42 * s, theme::kGuidance);
    m_hourGap->setPosition(c.x, c.take(60));
}

void ContractionLayer::addInfo() {
    ToolColumn c = m_layout.info();
    const float s = c.scale;
    // Each wrapped text takes the room its lines need, in whichever language.
    m_notice = addToolText(ctx(), *this, "notice", localText(ctx(), "ctNotice"), 44 * s, theme::kAlert, c.width - 80);
    // The text's height already includes the scale through its font size, while take() is given
    // unscaled heights: at s = 0.5 a text 120 high asks for 264. The room is kept while the notice
    // is hidden, so nothing below jumps when it appears.
    m_notice->setPosition(c.x, c.take(m_notice->getContentSize().height / s + 24));
    auto call = addToolText(ctx(), *this, "callLine", localText(ctx(), "ctCallAtOnce"), 40 * s, theme::kText, c.width - 80);
    call->setPosition(c.x, c.take(call->getContentSize().height / s + 24));

    m_list = addToolList(ctx(), *this, c, "listHeading", "ctList", 48, "contraction",
                         m_layout.sideBySide ? 4 : kShownContractions);
}

void ContractionLayer::onButtonTouch(int tag) {
    playTouchSound();
    if (tag != kBig) return;
    // The toggle is made on a copy that replaces m_sessions only once it is stored, so after a
    // failed save the screen and the next press still go by the state before this one.
    std::vector<ContractionSession> changed = m_sessions;
    toggleContraction(changed, ctx().clock().now());
    if (saved(saveContractionSessions(store(), changed))) m_sessions = std::move(changed);
    refresh();
}

void ContractionLayer::refresh() {
    const std::int64_t now = ctx().clock().now();
    bool running = contractionRunning(m_sessions);
    m_bigCaption->setString(localText(ctx(), running ? "ctStop" : "ctStart"));
    m_bigCaption->setPositionY(running ? m_captionRunningY : m_captionIdleY);
    // Worked out from the stored start, not counted up, so a late tick causes no drift: a start at
    // 1000 seen at 1075 gives 75 seconds. back() needs a session with a contraction in it, hence
    // the test of running first.
    m_running->setString(running ? clockText(int(now - m_sessions.back().contractions.back().start)) : "");

    // Stands in when there are no sessions, so the summary, notice and list need no case of their
    // own; being static, it can be bound by reference.
    static const ContractionSession kNone;
    const ContractionSession& session = m_sessions.empty() ? kNone : m_sessions.back();
    HourSummary hour = lastHourSummary(session, now);
    setFittedText(*m_hourCount, localText(ctx(), "ctCount") + " " + std::to_string(hour.count), m_list.lineWidth);
    // Each average is tested by its own count, and a dash replaces the time when that count is
    // zero.
    setFittedText(*m_hourLength,
                  localText(ctx(), "ctAverageLength") + " " + (hour.count ? clockText(hour.averageSeconds) : std::string("–")),
                  m_list.lineWidth);
    setFittedText(*m_hourGap,
                  localText(ctx(), "ctAverageGap") + " " + (hour.gaps ? clockText(hour.averageGapSeconds) : std::string("–")),
                  m_list.lineWidth);
    m_notice->setVisible(fiveOneOne(session, now));

    // Newest first.
    const auto& list = session.contractions;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < list.size() && i < m_list.lines.size(); ++i) {
        // Turns a row into an index of the session, whose newest entry is last: with 10
        // contractions and 6 rows, row 0 reads index 9 and row 5 index 4. The loop's bound on i
        // keeps this unsigned subtraction from wrapping.
        std::size_t at = list.size() - 1 - i;
        const Contraction& k = list[at];
        std::string text = timeOfDayText(k.start) + "  ·  " +
                           (k.isRunning() ? localText(ctx(), "ctRunning") : localText(ctx(), "ctLength") + " " + clockText(k.seconds));
        // A negative gap leaves this part out, while a gap of 0 is still shown.
        if (int gap = secondsSincePrevious(session, at); gap >= 0)
            text += "  ·  " + localText(ctx(), "ctSince") + " " + clockText(gap);
        texts.push_back(std::move(text));
    }
    m_list.show(texts, localText(ctx(), "ctNone"));
}

}  // namespace nm
