#pragma once
// ToolLayout: how the kick counter and the contraction timer lay themselves
// out, and the pieces both build from.
//
// Both screens have two panes: the controls (the big round button, what it
// counts) and what they tell (the notices, the last sessions). A portrait
// screen stacks them, controls on top; a window shorter than
// LayoutFrame::kMinLayoutHeight (960 × 640) sets them side by side at a
// smaller scale, so that every word stays readable at full width instead of
// the whole column being shrunk. The title bar runs across the top, under
// the slide-out menu's corner buttons.
//
//   ToolLayout layout = ToolLayout::forVisible(visible);
//   addToolTitle(ctx(), *this, layout, "kickTitle");
//   ToolColumn controls = layout.controls();
//   label->setPosition(controls.x, controls.take(120));
//
// Threading: UI thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Geometry.h"

namespace tk {
class Label;
class Node;
}  // namespace tk

namespace nm {

class AppContext;

// A pane filled from the top: take(h) gives the centre line of the next
// piece h tall and moves below it.
struct ToolColumn {
    float x = 0;       // centre line
    float left = 0;    // left edge
    float width = 0;
    float top = 0;
    float scale = 1;   // applied to the sizes of what is placed in it
    float take(float height) {
        float centre = top - height * scale / 2;
        top -= height * scale;
        return centre;
    }
};

struct ToolLayout {
    static constexpr float kBarHeight = 124;   // img/banner2.png
    static constexpr float kCornerY = 83;      // the corner buttons' centre below the top
    static constexpr float kSideBySideScale = 0.5f;

    tk::Size visible;
    bool sideBySide = false;
    float titleY = 0;      // the title's centre line, level with the corner buttons
    float barY = 0;        // the bar's, which touches the top edge
    tk::Rect controlPane, infoPane;  // origin bottom left

    static ToolLayout forVisible(tk::Size visible);
    ToolColumn controls() const { return column(controlPane); }
    ToolColumn info() const { return column(infoPane); }
    float scale() const { return sideBySide ? kSideBySideScale : 1.f; }

private:
    ToolColumn column(const tk::Rect& pane) const;
};

// The title bar across the top with the title (white) on it.
void addToolTitle(AppContext& ctx, tk::Node& screen, const ToolLayout& layout, const char* titleKey);
// A label of the app's font, named for the dumps; wrapped at `wrap` when it
// is not 0, centred.
std::shared_ptr<tk::Label> addToolText(AppContext& ctx, tk::Node& parent, const char* name, const std::string& text, float size,
                                       tk::Color3B colour, float wrap = 0);

// The list of last records under a heading: `count` lines named "<lineName>.0",
// "<lineName>.1", ... (for the dumps), filled by show() as the records change.
struct ToolList {
    std::vector<std::shared_ptr<tk::Label>> lines;
    float lineWidth = 0;  // what one line may take
    // One text a line, first line first, the lines after them blank; with no
    // texts at all, `noneText` on the first line.
    void show(const std::vector<std::string>& texts, const std::string& noneText) const;
};
ToolList addToolList(AppContext& ctx, tk::Node& screen, ToolColumn& column, const char* headingName, const char* headingKey,
                     float headingSize, const char* lineName, std::size_t count);

// Sets a one-line label's text, drawn narrower (scaled down) when it would be
// wider than `maxWidth`.
void setFittedText(tk::Label& label, const std::string& text, float maxWidth);

// The text of a key in the current language, as a string to build on.
std::string localText(AppContext& ctx, const char* key);

// "14:05" of an instant, local time.
std::string timeOfDayText(std::int64_t instant);
// "5/3 14:05" (day first in Vietnamese) or "3/5 14:05" of an instant.
std::string dayAndTimeText(std::int64_t instant, bool dayBeforeMonth);

}  // namespace nm
