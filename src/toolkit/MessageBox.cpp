#include "toolkit/MessageBox.h"

#include <algorithm>
#include <deque>

#include "toolkit/CustomDraw.h"
#include "toolkit/Director.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"

namespace tk {
namespace {

struct State {
    std::deque<ShownMessage> queue;
    std::vector<ShownMessage> history;
    std::string button = "OK";
    std::string font = "UVNCatBienNhe_R.ttf";
};

State& state() {
    static State s;
    return s;
}

constexpr Color4B kPanel{255, 249, 243, 255};
constexpr Color4B kShade{40, 24, 32, 130};
constexpr Color4B kAccent{168, 92, 120, 255};

void present(const ShownMessage& m) {
    auto& d = Director::instance();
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
    auto title = Label::createWithTTF(m.title, state().font, 52);
    title->setColor({kAccent.r, kAccent.g, kAccent.b});
    auto text = Label::createWithTTF(m.text, state().font, 42);
    text->setMaxLineWidth(w - 80);
    text->setAlignment(TextAlign::Center);
    text->setColor({50, 40, 45});
    auto caption = Label::createWithTTF(state().button, state().font, 46);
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
    ok->onActivate = [](MenuItem&) { MessageBox::dismiss(); };
    auto menu = Menu::create();
    menu->setContentSize(Size(w, h));
    menu->addChild(ok);
    panel->addChild(menu, 2);

    auto keys = std::make_shared<KeyListener>();
    keys->onReleased = [](KeyCode k) {
        if (k == KeyCode::Back || k == KeyCode::Enter) MessageBox::dismiss();
    };
    root->addKeyListener(keys);
    d.overlay().addChild(root);
}

}  // namespace

void MessageBox::show(const std::string& title, const std::string& text) {
    auto& s = state();
    ShownMessage m{title, text};
    s.history.push_back(m);
    s.queue.push_back(m);
    if (s.queue.size() == 1) present(m);
}

bool MessageBox::isShowing() { return !state().queue.empty(); }

void MessageBox::dismiss() {
    auto& s = state();
    if (s.queue.empty()) return;
    s.queue.pop_front();
    Director::instance().overlay().removeAllChildren();
    if (!s.queue.empty()) present(s.queue.front());
}

const std::vector<ShownMessage>& MessageBox::history() { return state().history; }

void MessageBox::clearHistory() {
    state().history.clear();
    state().queue.clear();
    Director::instance().overlay().removeAllChildren();
}

void MessageBox::setButtonText(const std::string& text) { state().button = text; }

void MessageBox::setFont(const std::string& fontFile) { state().font = fontFile; }

}  // namespace tk
