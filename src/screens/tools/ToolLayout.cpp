/*
 * Divides the window into two panes and supplies the pieces that fill them. forVisible fixes the
 * panes once, then controls() and info() each give a column whose take() hands out positions from
 * the top down. The text and list helpers create labels at those positions, and ToolList::show
 * later replaces the texts without moving anything. The time helpers at the end turn stored
 * instants into local text for such lines.
 */
#include "screens/tools/ToolLayout.h"

#include <cstdio>
#include <ctime>

#include "toolkit/Label.h"
#include "toolkit/Sprite.h"
#include "ui/LayoutFrame.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/Theme.h"

namespace nm {
namespace {

// Space kept free under the title bar and at the bottom edge.
constexpr float kGap = 24;

}  // namespace

// Coordinates run upwards from the bottom left, so tops are found by subtracting from H. For a
// stacked 640 × 1136 window, top is 1136 - 124 - 24 = 988 and the controls get 0.45 × 964 = 433.8.
// Their pane starts at 554.2, exactly where the info pane, 530.2 high from 24, ends.
ToolLayout ToolLayout::forVisible(tk::Size visible) {
    ToolLayout l;
    l.visible = visible;
    l.sideBySide = visible.height < LayoutFrame::kMinLayoutHeight;
    const float W = visible.width, H = visible.height;
    l.titleY = H - kCornerY;
    l.barY = H - kBarHeight / 2;
    float top = H - kBarHeight - kGap;
    if (l.sideBySide) {
        l.controlPane = {0, kGap, W / 2, top - kGap};
        l.infoPane = {W / 2, kGap, W / 2, top - kGap};
    } else {
        // The controls take the upper part, a little under half of the room.
        float controlsHeight = 0.45f * (top - kGap);
        l.controlPane = {0, top - controlsHeight, W, controlsHeight};
        l.infoPane = {0, kGap, W, top - controlsHeight - kGap};
    }
    return l;
}

// Returns a fresh column starting at the pane's top edge. Pieces that should follow one another
// must share one column object, since a second call to controls() or info() starts at the top
// again.
ToolColumn ToolLayout::column(const tk::Rect& pane) const {
    ToolColumn c;
    c.left = pane.origin.x;
    c.width = pane.size.width;
    c.x = pane.origin.x + pane.size.width / 2;
    c.top = pane.origin.y + pane.size.height;
    c.scale = scale();
    return c;
}

void addToolTitle(AppContext& ctx, tk::Node& screen, const ToolLayout& layout, const char* titleKey) {
    const float W = layout.visible.width;
    if (auto bar = tk::Sprite::create(ctx, "img/banner2.png")) {
        bar->setName("bar");
        // Stretched in width only, so the bar keeps the height that barY is worked out from.
        bar->setScaleX(W / bar->getContentSize().width);
        bar->setPosition(W / 2, layout.barY);
        screen.addChild(bar, 1);
    }
    auto title = addToolText(ctx, screen, "title", LocalizedString(ctx, titleKey), 60, theme::kTextOnDark);
    title->setPosition(W / 2, layout.titleY);
    // Between the corner buttons.
    float room = W - 2 * 140;
    // Only ever shrinks: in a 640 wide window the room is 360, so a title 450 wide is scaled to
    // 0.8.
    if (title->getContentSize().width > room) title->setScale(room / title->getContentSize().width);
}

std::shared_ptr<tk::Label> addToolText(AppContext& ctx, tk::Node& parent, const char* name, const std::string& text, float size,
                                       tk::Color3B colour, float wrap) {
    auto label = wrap > 0 ? tk::Label::createWithTTF(ctx, text, theme::font::kUi, size, wrap, tk::TextAlign::Center)
                          : tk::Label::createWithTTF(ctx, text, theme::font::kUi, size);
    label->setName(name);
    label->setColor(colour);
    // Order 2 lies above the title bar at 1. A caller that needs text over something higher has to
    // raise it afterwards.
    parent.addChild(label, 2);
    return label;
}

// The column is taken by reference, so the heading and lines use up its room and the caller can go
// on below them. Five lines take 90 + 5 × 62 = 400 units before scaling. The lines stay blank
// until show() fills them.
ToolList addToolList(AppContext& ctx, tk::Node& screen, ToolColumn& column, const char* headingName, const char* headingKey,
                     float headingSize, const char* lineName, std::size_t count) {
    const float s = column.scale;
    auto heading = addToolText(ctx, screen, headingName, localText(ctx, headingKey), headingSize * s, theme::kText);
    heading->setPosition(column.x, column.take(90));
    ToolList list;
    list.lineWidth = column.width - 40;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = std::string(lineName) + "." + std::to_string(i);
        auto line = addToolText(ctx, screen, name.c_str(), "", 40 * s, theme::kGuidance);
        line->setPosition(column.x, column.take(62));
        list.lines.push_back(line);
    }
    return list;
}

void ToolList::show(const std::vector<std::string>& texts, const std::string& noneText) const {
    // Goes through the labels, not the texts: surplus texts are dropped, and leftover labels are
    // cleared of what they showed before.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text;
        if (i < texts.size()) text = texts[i];
        else if (i == 0) text = noneText;
        setFittedText(*lines[i], text, lineWidth);
    }
}

void setFittedText(tk::Label& label, const std::string& text, float maxWidth) {
    label.setString(text);
    float width = label.getContentSize().width;
    // Set back to 1 when the text fits, or a label once shrunk for a long text would stay small. A
    // text 750 wide with 600 allowed gets 0.8.
    label.setScale(width > maxWidth ? maxWidth / width : 1.f);
}

std::string localText(AppContext& ctx, const char* key) { return LocalizedString(ctx, key); }

std::string timeOfDayText(std::int64_t instant) {
    std::time_t t = std::time_t(instant);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
    return text;
}

std::string dayAndTimeText(std::int64_t instant, bool dayBeforeMonth) {
    std::time_t t = std::time_t(instant);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // tm_mon counts from 0, hence the + 1. For 24 December at 09:07 it is 11, giving "24/12 09:07"
    // or "12/24 09:07"; only the time is padded with zeros.
    int first = dayBeforeMonth ? local.tm_mday : local.tm_mon + 1;
    int second = dayBeforeMonth ? local.tm_mon + 1 : local.tm_mday;
    std::snprintf(text, sizeof text, "%d/%d %02d:%02d", first, second, local.tm_hour, local.tm_min);
    return text;
}

}  // namespace nm
