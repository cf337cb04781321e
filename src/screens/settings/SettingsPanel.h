#pragma once
// SettingsPanel: the frame every panel of the settings screen is built in,
// and the two pieces the panels share: the two-state choice and the
// two-button footer. The five panels differ only in what they put between
// them.
//
// A panel is a layer over the whole screen, built hidden with the screen and
// shown while it is open. From the top: a title bar with the panel's title
// and a back item, an optional description, then the panel's contents
// (a two-state choice, an edit box, or nothing) and, where the panel acts on
// stored data, a footer of a confirm and a close item.
//
//   auto panel = SettingsPanel::create(visible, "panel.week", "firstDOW", kClose, handlers);
//   panel->addDescription("firstDOWN", 50);
//   panel->addChoice({kMonday, "2", "Monday"}, {kSunday, "1", "Sunday"}, 2);
//   panel->fitToScreen();
//   screen.addChild(panel, 1);
//
// Layout is in the screen's visible size (design units). On a tall screen
// the panel hangs kDrop below its laid-out place, clear of the slide-out
// menu's corner buttons; a window too short for it (960 × 640) shows the
// whole panel scaled down just enough, between the corner buttons and the
// bottom edge.
//
// Threading: UI thread only.
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>
#include <string>

#include "toolkit/Layer.h"

namespace tk {
class Button;
class Label;
class Menu;
class MenuItem;
enum class TouchPhase;
}  // namespace tk

namespace nm {

class AppContext;

class SettingsPanel : public tk::Layer {
public:
    // Where the presses go: menu items (back, confirm, close) and the
    // choice buttons, which report every touch phase so that the screen can
    // tell a tap from a drag.
    struct Handlers {
        std::function<void(tk::MenuItem&)> onItem;
        std::function<void(tk::Button&, tk::TouchPhase)> onPress;
    };
    // One button of a two-state choice: its tag, its name (what a stored
    // value is matched against) and its caption key.
    struct Choice {
        int tag;
        const char* name;
        const char* captionKey;
    };

    // How far below its laid-out place a panel hangs on a tall screen.
    static constexpr float kDrop = 200;
    // The band at the top that the slide-out menu's corner buttons take
    // (they hang 50 below the top and are 66 tall).
    static constexpr float kCornerBand = 126;
    static constexpr char kChosenImage[] = "img/bannerBT.png";
    static constexpr char kUnchosenImage[] = "img/bannerBT2.png";

    // A hidden panel of the visible size, with its title bar (the title
    // looked up by `titleKey`, the back item tagged `backTag`).
    static std::shared_ptr<SettingsPanel> create(AppContext& ctx, tk::Size visible, const std::string& name,
                                                 const char* titleKey, int backTag, Handlers handlers);

    // The description under the title bar: black, left-aligned, wrapped
    // inside the width.
    void addDescription(const char* key, float fontSize);
    // The two buttons of a two-state choice, the first centred
    // `firstStep` × 1.3 bar heights below the bar's centre, the second one
    // such step lower. Neither is chosen until choose() is called.
    void addChoice(const Choice& first, const Choice& second, float firstStep);
    // The same for a choice of more than two, each a step below the last.
    void addChoices(std::initializer_list<Choice> choices, float firstStep);
    // Shows the choice button named `name` as chosen and the other as not;
    // neither when no button of the choice has that name (an empty name
    // marks nothing).
    void choose(const std::string& name);
    // The footer under everything laid out so far: the confirm item at
    // three quarters of the width, the close item ("close") at one quarter.
    void addFooter(int confirmTag, const char* confirmKey, int closeTag);
    // Places the panel (see the class comment). Call once, after the last
    // piece is laid out.
    void fitToScreen();

    // In the panel's own coordinates: the description's centre line and
    // bottom; the title bar's bottom for both when there is none.
    float descriptionY() const { return m_descriptionY; }
    float descriptionBottom() const { return m_descriptionBottom; }
    // Makes `node` (a child of the panel) part of the laid-out content.
    void extendContentTo(const tk::Node& node);

    // Narrows a label (keeping its horizontal scale at most `scale`) until
    // its drawn width fits `maxWidth`: a long text in a long language must
    // not run under the control beside it. The list uses it too.
    static void fitWidth(tk::Label& label, float scale, float maxWidth);

    bool isOpen() const { return m_open; }
    // Shows or hides the panel and records whether it is open.
    void setOpen(bool open);

    const char* className() const override { return "SettingsPanel"; }

private:
    AppContext& ctx() const { return *m_ctx; }
    bool build(tk::Size visible, const char* titleKey, int backTag, Handlers handlers);
    std::shared_ptr<tk::Button> addChoiceButton(const Choice& choice, float y);

    AppContext* m_ctx = nullptr;  // the screen's, given at creation
    tk::Size m_visible;
    Handlers m_handlers;
    std::shared_ptr<tk::Menu> m_menu;
    std::vector<std::shared_ptr<tk::Button>> m_choices;
    float m_barY = 0, m_barHeight = 0;
    float m_top = 0, m_bottom = 0, m_descriptionY = 0, m_descriptionBottom = 0;
    bool m_open = false;
};

// The back item at the left end of a title bar centred on `barY`, added to
// `menu` under the name "back"; returns its right edge, where the bar's
// title may begin (the inset alone when the picture is missing). The
// settings screen's own bar and every panel's bar place it the same way.
float addBackItem(AppContext& ctx, tk::Menu& menu, int tag, float barY, std::function<void(tk::MenuItem&)> onTouch);

}  // namespace nm
