/*
 * Builds one settings panel from the top down, each piece placed by what earlier ones left in
 * m_barY, m_descriptionBottom and m_bottom. create() makes the hidden panel with its bar, the add
 * methods hang text, choice buttons and footer below it, and fitToScreen() reads the final extent.
 * Order matters: a description goes in before a choice, and a footer after the content it stands
 * under. Presses go out through the two functions in m_handlers. Y grows upwards, so lower pieces
 * have smaller values.
 */
#include "screens/settings/SettingsPanel.h"

#include <algorithm>

#include "toolkit/Button.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "ui/CaptionedButton.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr char kBarImage[] = "img/banner2.png";
constexpr char kBackImage[] = "img/bt/btBack.png";

constexpr float kTitleSize = 60;
constexpr float kTitleScale = 1.2f;
constexpr float kCaptionSize = 55;
// Pieces of the panel stand this many bar heights apart.
constexpr float kStep = 1.3f;
constexpr float kBackInset = 30;
constexpr float kDescriptionLeft = 70;
constexpr float kChoiceInset = 80;    // a choice button's left edge
constexpr float kRightMargin = 40;    // kept free at the right edge
constexpr float kGap = 16;            // between a text and the control beside it
constexpr float kUnderBar = 28;       // kept free between the bar and a description
// The footer stands half a bar height below the content above it.
constexpr float kFooterGap = 0.5f;
// The margin kept at the bottom of a panel that had to be fitted.
constexpr float kBottomEdge = 16;

// Depends on the node's position, so a node must be placed before it is measured.
float bottomOf(const tk::Node& node) { return node.getBoundingBox().origin.y; }

}  // namespace

float addBackItem(AppContext& ctx, tk::Menu& menu, int tag, float barY, std::function<void(tk::MenuItem&)> onTouch) {
    auto back = MyMenuItemSprite::create(ctx, kBackImage, std::move(onTouch));
    if (!back) return kBackInset;
    back->setTag(tag);
    back->setName("back");
    float w = back->getContentSize().width;
    back->setPosition(w / 2 + kBackInset, barY);
    menu.addChild(back);
    return w + kBackInset;
}

std::shared_ptr<SettingsPanel> SettingsPanel::create(AppContext& ctx, tk::Size visible, const std::string& name,
                                                     const char* titleKey, int backTag, Handlers handlers) {
    auto panel = std::make_shared<SettingsPanel>();
    // Needed before build(), which reaches the context through ctx().
    panel->m_ctx = &ctx;
    if (!panel->build(visible, titleKey, backTag, std::move(handlers))) return nullptr;
    panel->setName(name);
    return panel;
}

bool SettingsPanel::build(tk::Size visible, const char* titleKey, int backTag, Handlers handlers) {
    m_visible = visible;
    m_handlers = std::move(handlers);
    const float W = visible.width, H = visible.height;
    setContentSize(visible);
    setPosition(0, -kDrop);
    setVisible(false);

    m_menu = tk::Menu::create();
    m_menu->setPosition(0, 0);
    addChild(m_menu, 5);

    auto bar = tk::Sprite::create(ctx(), kBarImage);
    m_barHeight = bar ? bar->getContentSize().height : 124;
    // With a bar 124 high the centre lies 86.8 below the top of the screen and the bar's upper
    // edge 24.8 below it.
    m_barY = H - 0.7f * m_barHeight;
    if (bar) {
        bar->setName("bar");
        bar->setScaleX(W / bar->getContentSize().width);
        bar->setPosition(W / 2, m_barY);
        addChild(bar);
    }
    m_top = m_barY + m_barHeight / 2;
    // All three start at the bar's lower edge, so a choice or footer with nothing above it is
    // measured from the bar.
    m_bottom = m_descriptionY = m_descriptionBottom = m_barY - m_barHeight / 2;

    float backRight = addBackItem(ctx(), *m_menu, backTag, m_barY, m_handlers.onItem);

    auto title = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), titleKey), theme::font::kUi, kTitleSize);
    title->setName("title");
    title->setColor(theme::kTextOnDark);
    title->setScaleY(kTitleScale);
    // Because the title is centred, the room taken by the back item on the left is given up on the
    // right too, hence the factor 2 in its width limit.
    title->setPosition(W / 2, m_barY);
    // A long title in a long language must not run under the back item.
    fitWidth(*title, kTitleScale, W - 2 * (backRight + kGap));
    addChild(title, 2);
    return true;
}

void SettingsPanel::addDescription(const char* key, float fontSize) {
    const float W = m_visible.width;
    auto text = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), key), theme::font::kUi, fontSize);
    text->setName("description");
    text->setColor(theme::kText);
    text->setMaxLineWidth(W - kDescriptionLeft - kRightMargin);
    // Makes y the centre of the whole block. With a bar 124 high that is 161.2 under the bar's
    // centre, and lower for a text taller than 142.4.
    text->setAnchorPoint({0, 0.5f});
    // Its centre line lies one step below the bar's; a text of many lines
    // is moved down until its top clears the bar.
    float y = std::min(m_barY - kStep * m_barHeight,
                       m_barY - m_barHeight / 2 - kUnderBar - text->getContentSize().height / 2);
    text->setPosition(kDescriptionLeft, y);
    addChild(text, 2);
    m_descriptionY = y;
    m_descriptionBottom = bottomOf(*text);
    extendContentTo(*text);
}

std::shared_ptr<tk::Button> SettingsPanel::addChoiceButton(const Choice& choice, float y) {
    auto button = tk::Button::create(ctx(), kUnchosenImage, kUnchosenImage, kUnchosenImage);
    if (!button) return nullptr;
    button->setTag(choice.tag);
    button->setName(choice.name);
    float w = button->getContentSize().width;
    button->setPosition(w / 2 + kChoiceInset, y);
    button->onTouch = m_handlers.onPress;
    addChild(button, 1);

    // A child of the panel one layer above the button, so choose() can swap the button's picture
    // without touching the text.
    auto caption = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), choice.captionKey), theme::font::kUi, kCaptionSize);
    caption->setName(std::string("caption.") + choice.name);
    caption->setColor(theme::kText);
    caption->setPosition(button->getPosition());
    fitWidth(*caption, 1, w - 2 * kChoiceInset);
    addChild(caption, 2);
    extendContentTo(*button);
    return button;
}

void SettingsPanel::addChoice(const Choice& first, const Choice& second, float firstStep) {
    addChoices({first, second}, firstStep);
}

void SettingsPanel::addChoices(std::initializer_list<Choice> choices, float firstStep) {
    float step = kStep * m_barHeight;
    float y = m_barY - firstStep * step;
    // A description of many lines pushes the choice down with it.
    float buttonHeight = 130;
    if (auto image = tk::Sprite::create(ctx(), kUnchosenImage)) buttonHeight = image->getContentSize().height;
    // y is a button's centre, hence the half height. With a bar 124 high, firstStep 2 asks for
    // 322.4 under the bar's centre; a description ending 300 under it moves buttons 130 high to
    // 381.
    y = std::min(y, m_descriptionBottom - kGap - buttonHeight / 2);
    for (const Choice& choice : choices) {
        m_choices.push_back(addChoiceButton(choice, y));
        y -= step;
    }
}

void SettingsPanel::choose(const std::string& name) {
    for (const auto& button : m_choices) {
        if (!button) continue;
        bool chosen = !name.empty() && button->getName() == name;
        button->loadTextureNormal(chosen ? kChosenImage : kUnchosenImage);
    }
}

void SettingsPanel::addFooter(int confirmTag, const char* confirmKey, int closeTag) {
    const float W = m_visible.width;
    // With m_bottom at 400, a bar 124 high and a button 100 high, y is 400 - 62 - 50 = 288.
    // m_bottom then drops to 238, so fitToScreen() counts the footer in.
    float y = m_bottom - kFooterGap * m_barHeight - captionedButtonHeight(ctx()) / 2;
    addCaptionedButton(ctx(), *m_menu, *this, {confirmTag, LocalizedString(ctx(), confirmKey), {0.75f * W, y}, 0.5f * W, "confirm"},
                       m_handlers.onItem);
    addCaptionedButton(ctx(), *m_menu, *this, {closeTag, LocalizedString(ctx(), "close"), {0.25f * W, y}, 0.5f * W, "close", ButtonRole::Secondary}, m_handlers.onItem);
    m_bottom = y - captionedButtonHeight(ctx()) / 2;
}

void SettingsPanel::fitWidth(tk::Label& label, float scale, float maxWidth) {
    // A width of 500 at scale 1.2 draws 600; for a maxWidth of 480 the scale becomes 0.96. The
    // test for a positive width keeps an empty label from dividing by zero.
    float width = label.getContentSize().width * scale;
    label.setScaleX(width > maxWidth && width > 0 ? scale * maxWidth / width : scale);
}

void SettingsPanel::extendContentTo(const tk::Node& node) { m_bottom = std::min(m_bottom, bottomOf(node)); }

void SettingsPanel::fitToScreen() {
    const float W = m_visible.width, H = m_visible.height;
    float highest = H - kCornerBand, lowest = kBottomEdge;
    if (m_top - kDrop <= highest && m_bottom - kDrop >= lowest) return;
    // Capped at 1, so a panel is moved or shrunk but never enlarged. At H = 640 the band runs from
    // 16 to 514, and content 595 high gets 498 / 595, about 0.84.
    float scale = std::min(1.f, (highest - lowest) / std::max(1.f, m_top - m_bottom));
    setScale(scale);
    // Centres the laid-out content, not the whole layer, in the band: the middle of m_top and
    // m_bottom lands on the band's middle.
    setPosition(W * (1 - scale) / 2, (highest + lowest) / 2 - scale * (m_top + m_bottom) / 2);
}

void SettingsPanel::setOpen(bool open) {
    m_open = open;
    setVisible(open);
}

}  // namespace nm
