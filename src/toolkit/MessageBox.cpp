#include "toolkit/MessageBox.h"

#include <algorithm>

#include "toolkit/CustomDraw.h"
#include "toolkit/Director.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"

namespace tk {
namespace {

constexpr Color4B kPanel{255, 249, 243, 255};
constexpr Color4B kShade{40, 24, 32, 130};
constexpr Color4B kAccent{168, 92, 120, 255};

}  // namespace

void MessageBox::present(const ShownMessage& m) {
    Director& d = m_director;
    Size v = d.visibleSize();
    auto root = Node::create();
    root->setContentSize(v);
    root->setName("messagebox");

    // Everything behind the box is dimmed and unreachable.
    root->addChild(ColorLayer::create(kShade, v.width, v.height), 0);
    auto block = std::make_shared<TouchListener>();
    block->swallow = true;
    block->onBegan = [](Touch&) { return true; };
    root->addTouchListener(block);

    float w = v.width * 0.84f;
    auto title = Label::createWithTTF(m.title, m_font, 52);
    title->setColor({kAccent.r, kAccent.g, kAccent.b});
    auto text = Label::createWithTTF(m.text, m_font, 42, w - 80, TextAlign::Center);
    text->setColor({50, 40, 45});
    auto caption = Label::createWithTTF(m_button, m_font, 46);
    caption->setColor({255, 255, 255});

    float buttonH = 96, gap = 36;
    float h = 48 + title->getContentSize().height + gap + text->getContentSize().height + gap + buttonH + 40;
    h = std::min(h, v.height * 0.9f);
    float x0 = (v.width - w) / 2, y0 = (v.height - h) / 2;

    auto panel = CustomDraw::create([w, h](DrawContext& c) {
        c.filledRoundedRect(Rect(6, -8, w, h), 36, {60, 30, 45, 50});
        c.filledRoundedRect(Rect(0, 0, w, h), 36, kPanel);
    });
    panel->setContentSize(Size(w, h));
    panel->setPosition(x0, y0);
    root->addChild(panel, 1);

    title->setPosition(w / 2, h - 48 - title->getContentSize().height / 2);
    panel->addChild(title);
    text->setPosition(w / 2, title->getPositionY() - title->getContentSize().height / 2 - gap -
                                 text->getContentSize().height / 2);
    panel->addChild(text);

    float bw = std::min(w * 0.5f, 360.f);
    auto ok = std::make_shared<MenuItem>();
    ok->setName("messagebox.ok");
    ok->setContentSize(Size(bw, buttonH));
    ok->setPosition(w / 2, 40 + buttonH / 2);
    auto pill = CustomDraw::create([bw, buttonH](DrawContext& c) {
        c.filledRoundedRect(Rect(0, 0, bw, buttonH), buttonH / 2, kAccent);
    });
    pill->setContentSize(Size(bw, buttonH));
    ok->addChild(pill);
    caption->setPosition(bw / 2, buttonH / 2);
    ok->addChild(caption, 1);
    ok->onActivate = [this](MenuItem&) { dismiss(); };
    auto menu = Menu::create();
    menu->setContentSize(Size(w, h));
    menu->addChild(ok);
    panel->addChild(menu, 2);

    auto keys = std::make_shared<KeyListener>();
    keys->onReleased = [this](KeyCode k) {
        if (k != KeyCode::Back && k != KeyCode::Enter) return false;
        dismiss();
        return true;
    };
    root->addKeyListener(keys);
    d.overlay().addChild(root);
}

void MessageBox::show(const std::string& title, const std::string& text) {
    ShownMessage m{title, text};
    if (std::find(m_queue.begin(), m_queue.end(), m) != m_queue.end()) return;
    m_history.push_back(m);
    m_queue.push_back(m);
    if (m_queue.size() == 1) present(m);
}

void MessageBox::dismiss() {
    if (m_queue.empty()) return;
    m_queue.pop_front();
    m_director.overlay().removeAllChildren();
    if (!m_queue.empty()) present(m_queue.front());
}

void MessageBox::clear() {
    m_history.clear();
    m_queue.clear();
    m_director.overlay().removeAllChildren();
}

}  // namespace tk
