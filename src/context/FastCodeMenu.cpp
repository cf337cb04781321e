// The slide-out menu of FastCode: two corner buttons and their drawers.
#include <algorithm>

#include "model/Settings.h"
#include "toolkit/Action.h"
#include "toolkit/Events.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

constexpr float kCornerScale = 1.5f;
constexpr float kCornerTop = 50;     // corner buttons hang this far below the top
constexpr float kCornerInset = 30;   // and sit this far in from the side
constexpr float kHeaderScale = 1.5f;
constexpr float kLeftButtonScale = 1.4f;
constexpr float kRightButtonScale = 1.7f;
// A drawer's button column may come this close to the bottom edge; on a
// window too short for it the column is drawn smaller instead.
constexpr float kBottomMargin = 16;
// Each button's word under it: its size, its gap below the picture, and the
// room it keeps from the panel's sides.
constexpr float kLabelSize = 28;
constexpr float kLabelGap = 4;
constexpr float kLabelSideRoom = 14;

const char kPanelImage[] = "img/menu/bgShowMn.png";

struct ColumnButton {
    int tag;
    const char* image;
    float heightsBelow;  // centre, in button heights below the column's top
    const char* labelKey = nullptr;  // the word under it (LocalizedString)
};

// Two button heights apart: one for the picture, the rest for its word.
constexpr ColumnButton kLeftColumn[] = {
    {FastCode::kMenuHome, "img/menu/btHome.png", 2.5f, "mnHome"},
    {FastCode::kMenuNote, "img/menu/btNote.png", 4.5f, "mnNote"},
    {FastCode::kMenuChart, "img/menu/btChart.png", 6.5f, "mnChart"},
    {FastCode::kMenuChat, "img/menu/btChat.png", 8.5f, "mnChat"},
    {FastCode::kMenuSettings, "img/menu/btSt.png", 10.5f, "mnSettings"},
    {FastCode::kMenuKick, "img/menu/btKick.png", 12.5f, "mnKick"},
    {FastCode::kMenuContractions, "img/menu/btContraction.png", 14.5f, "mnContractions"},
    {FastCode::kMenuReminders, "img/menu/btRemind.png", 16.5f, "mnReminders"},
};
constexpr ColumnButton kRightColumn[] = {
    {FastCode::kMenuRate, "img/menu/btRate.png", 3.5f, "mnRate"},
    {FastCode::kMenuShare, "img/menu/btShare.png", 6.0f, "mnShare"},
};

// The size an image gives the layout, or `fallback` while it is missing.
tk::Size imageSize(tk::Runtime& runtime, const char* file, tk::Size fallback) {
    auto sprite = tk::Sprite::create(runtime, file);
    return sprite ? sprite->getContentSize() : fallback;
}

std::shared_ptr<MyMenuItemSprite> menuButton(FastCode& fc, const char* image, int tag, float scale, tk::Vec2 at) {
    auto item = MyMenuItemSprite::create(fc.ctx(), image, [&fc](tk::MenuItem& i) { fc.onButtonTouch(i.getTag()); });
    if (!item) return nullptr;
    item->setTag(tag);
    item->setScale(scale);
    item->setPosition(at);
    return item;
}

// A drawer: a layer holding the tall panel, vertically centred, and a menu.
// The panel lies at the drawer's left edge (anchorX 0) or right edge
// (anchorX 1, at x = width).
std::shared_ptr<tk::Layer> makeDrawer(FastCode& fc, tk::Size visible, float anchorX, std::shared_ptr<tk::Menu>& menu) {
    auto drawer = tk::Layer::create();
    drawer->setContentSize(visible);
    if (auto panel = tk::Sprite::create(fc.ctx(), kPanelImage)) {
        panel->setAnchorPoint({anchorX, 0.5f});
        panel->setPosition(anchorX * visible.width, visible.height / 2);
        drawer->addChild(panel, 0);
        // A touch on the open panel between its buttons closes the menu like
        // any touch outside it, but must not reach the day or row beneath.
        auto listener = std::make_shared<tk::TouchListener>();
        listener->swallow = true;
        listener->onBegan = [&fc, weak = std::weak_ptr<tk::Sprite>(panel)](tk::Touch& t) {
            auto p = weak.lock();
            if (!p || !p->hitTest(t.location)) return false;
            fc.CloseMnLayer();
            return true;
        };
        drawer->addTouchListener(listener);
    }
    menu = tk::Menu::create();
    drawer->addChild(menu, 2);
    return drawer;
}

// Places a column of buttons whose centres lie the given number of button
// heights below `top`, shrunk as a whole when the window is too short for it.
// Returns the factor the column was shrunk by (1 when it fits).
// Each button's word goes under it into `labels`, shrunk with the column
// and, where it is long, to the panel's width.
template <std::size_t N>
float placeColumn(FastCode& fc, tk::Menu& menu, tk::Node& labels, const ColumnButton (&buttons)[N], float x,
                  float top, float scale, float panelWidth) {
    float buttonHeight = imageSize(fc.ctx(), buttons[0].image, {46, 46}).height * scale;
    float lowest = (buttons[N - 1].heightsBelow + 0.5f) * buttonHeight + kLabelGap + kLabelSize * 1.3f;
    float fit = std::clamp((top - kBottomMargin) / lowest, 0.1f, 1.0f);
    for (const auto& b : buttons) {
        const float y = top - b.heightsBelow * buttonHeight * fit;
        if (auto item = menuButton(fc, b.image, b.tag, scale * fit, {x, y})) menu.addChild(item);
        if (!b.labelKey) continue;
        auto label = tk::Label::createWithTTF(fc.ctx(), LocalizedString(fc.ctx(), b.labelKey), theme::font::kUi, kLabelSize);
        label->setColor(theme::kText);
        label->setName("menuLabel");
        label->setTag(b.tag);
        const tk::Size s = label->getContentSize();
        const float room = panelWidth - 2 * kLabelSideRoom;
        label->setScale(fit * std::min(1.f, room / std::max(1.f, s.width * fit)));
        label->setAnchorPoint({0.5f, 1});
        label->setPosition(x, y - (buttonHeight / 2 + kLabelGap) * fit);
        labels.addChild(label, 2);
    }
    return fit;
}

}  // namespace

std::shared_ptr<tk::Layer> FastCode::GetMnLayer(tk::Size visible) {
    m_menuSize = visible;
    m_menuOpen = false;

    const float W = visible.width, H = visible.height;
    auto layer = tk::Layer::create();
    layer->setContentSize(visible);
    // Below the corner buttons and the drawers (the layer's own listener is
    // offered a touch after its children's): a touch anywhere else while a
    // drawer is open closes it, and goes on to what it touched, whether that
    // is the screen's background or a control that would swallow it.
    auto closer = std::make_shared<tk::TouchListener>();
    closer->onBegan = [this](tk::Touch&) {
        CloseMnLayer();
        return false;
    };
    layer->addTouchListener(closer);
    // The back key with a drawer open closes the drawer and nothing else:
    // the layer lies above the screen, so its listener is offered the key
    // first and keeps it from the screen's own (which would leave or quit).
    auto keys = std::make_shared<tk::KeyListener>();
    keys->onReleased = [this](tk::KeyCode key) {
        if (key != tk::KeyCode::Back || !m_menuOpen) return false;
        CloseMnLayer();
        return true;
    };
    layer->addKeyListener(keys);

    // 1. The corner buttons, their tops kCornerTop below the top edge.
    tk::Size corner = imageSize(m_ctx, "img/menu/btMenu.png", {44, 44});
    float cornerW = corner.width * kCornerScale, cornerH = corner.height * kCornerScale;
    float cornerY = H - kCornerTop - cornerH / 2;
    auto corners = tk::Menu::create();
    if (auto left = menuButton(*this, "img/menu/btMenu.png", kMenuLeftCorner, kCornerScale,
                               {kCornerInset + cornerW / 2, cornerY})) {
        left->setName("menuLeft");
        corners->addChild(left);
    }
    if (auto right = menuButton(*this, "img/menu/btMenu2.png", kMenuRightCorner, kCornerScale,
                                {W - kCornerInset - cornerW / 2, cornerY})) {
        right->setName("menuRight");
        corners->addChild(right);
    }
    layer->addChild(corners, 2);

    // Both drawers' columns start level with the bottom of the corner
    // buttons, which stay above the drawers so that they can close them.
    float columnTop = cornerY - cornerH / 2;
    float panelWidth = imageSize(m_ctx, kPanelImage, {330, 2240}).width;

    // 2. The left drawer: the app's name in the gap above the first button,
    // then home, note, chart, chat, settings, reminders.
    std::shared_ptr<tk::Menu> menu;
    auto left = makeDrawer(*this, visible, 0, menu);
    left->setName("leftDrawer");
    left->setPosition(-kDrawerPark, 0);
    float fit = placeColumn(*this, *menu, *left, kLeftColumn, panelWidth / 2, columnTop, kLeftButtonScale, panelWidth);
    if (auto header = tk::Sprite::create(m_ctx, "img/menu/bgShowMn2.png")) {
        float buttonHeight = imageSize(m_ctx, kLeftColumn[0].image, {46, 46}).height * kLeftButtonScale * fit;
        header->setScale(kHeaderScale * fit);
        header->setPosition(panelWidth / 2, columnTop - buttonHeight);
        left->addChild(header, 1);
    }
    layer->addChild(left, 1);

    // 3. The right drawer: rate and share.
    auto right = makeDrawer(*this, visible, 1, menu);
    right->setName("rightDrawer");
    right->setPosition(W + kDrawerPark, 0);
    placeColumn(*this, *menu, *right, kRightColumn, W - panelWidth / 2, columnTop, kRightButtonScale, panelWidth);
    layer->addChild(right, 1);

    m_leftDrawer = left;
    m_rightDrawer = right;
    return layer;
}

void FastCode::openDrawer(const std::weak_ptr<tk::Node>& drawer, float parkedX) {
    auto node = drawer.lock();
    if (!node) return;
    node->stopAllActions();
    node->setPosition(parkedX, 0);
    node->runAction(tk::MoveTo::create(kDrawerOpenSeconds, {0, 0}));
    m_menuOpen = true;
}

void FastCode::CloseMnLayer() {
    if (!m_menuOpen) return;
    // A drawer still sliding in is stopped where it is and sent back.
    if (auto right = m_rightDrawer.lock()) {
        right->stopAllActions();
        right->runAction(tk::MoveTo::create(kDrawerCloseSeconds, {m_menuSize.width + kDrawerPark, 0}));
    }
    if (auto left = m_leftDrawer.lock()) {
        left->stopAllActions();
        left->runAction(tk::MoveTo::create(kDrawerCloseSeconds, {-kDrawerPark, 0}));
    }
    m_menuOpen = false;
}

void FastCode::onButtonTouch(int tag) {
    switch (tag) {
        case kMenuHome: m_ctx.navigation().goTo(ScreenId::Home); break;
        case kMenuNote: m_ctx.navigation().goToDayNote(m_ctx.clock().localNow()); break;
        case kMenuChart: m_ctx.navigation().goTo(ScreenId::Chart); break;
        case kMenuChat: m_ctx.navigation().goTo(ScreenId::Chat); break;
        case kMenuSettings: m_ctx.navigation().goTo(ScreenId::Settings); break;
        case kMenuKick: m_ctx.navigation().goTo(ScreenId::KickCounter); break;
        case kMenuContractions: m_ctx.navigation().goTo(ScreenId::Contractions); break;

        case kMenuReminders: m_ctx.navigation().goTo(ScreenId::Reminders); break;
        case kMenuRate: m_ctx.urls().open(settings::storeUrl(m_ctx.store())); break;
        case kMenuShare: m_ctx.platform().shareAppLink(); break;
        case kMenuLeftCorner:
            if (m_menuOpen) CloseMnLayer();
            else openDrawer(m_leftDrawer, -kDrawerPark);
            break;
        case kMenuRightCorner:
            if (m_menuOpen) CloseMnLayer();
            else openDrawer(m_rightDrawer, m_menuSize.width + kDrawerPark);
            break;
        default: break;
    }
}

}  // namespace nm
