#include "toolkit/MessageBox.h"

#include <algorithm>

#include "toolkit/CustomDraw.h"
#include "toolkit/Director.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"

namespace tk {
namespace {

constexpr float kButtonHeight = 96, kGap = 36, kMargin = 40;

}  // namespace

void MessageBox::present(const Box& box) {
    const ShownMessage& m = box.message;
    const MessageBoxStyle& st = m_style;
    Director& d = m_director;
    Size v = d.visibleSize();
    auto root = Node::create();
    root->setContentSize(v);
    root->setName("messagebox");

    // Everything behind the box is dimmed and unreachable.
    root->addChild(ColorLayer::create(st.shade, v.width, v.height), 0);
    auto block = std::make_shared<TouchListener>();
    block->swallow = true;
    block->onBegan = [](Touch&) { return true; };
    root->addTouchListener(block);

    float w = v.width * 0.84f;
    auto title = Label::createWithTTF(m_director.runtime(), m.title, m_font, 52);
    title->setColor(st.title);
    auto text = Label::createWithTTF(m_director.runtime(), m.text, m_font, 42, w - 80, TextAlign::Center);
    text->setColor(st.text);

    float h = 48 + title->getContentSize().height + kGap + text->getContentSize().height + kGap + kButtonHeight + kMargin;
    h = std::min(h, v.height * 0.9f);
    float x0 = (v.width - w) / 2, y0 = (v.height - h) / 2;

    auto panel = CustomDraw::create([w, h, st](DrawContext& c) {
        c.filledRoundedRect(Rect(6, -8, w, h), 36, {60, 30, 45, 50});
        c.filledRoundedRect(Rect(0, 0, w, h), 36, st.panel);
    });
    panel->setContentSize(Size(w, h));
    panel->setPosition(x0, y0);
    root->addChild(panel, 1);

    title->setPosition(w / 2, h - 48 - title->getContentSize().height / 2);
    panel->addChild(title);
    text->setPosition(w / 2, title->getPositionY() - title->getContentSize().height / 2 - kGap -
                                 text->getContentSize().height / 2);
    panel->addChild(text);

    auto menu = Menu::create();
    menu->setContentSize(Size(w, h));
    panel->addChild(menu, 2);
    // A pill with its caption, shrunk to fit when the caption is long.
    auto button = [&](const char* name, const std::string& caption, float centreX, float bw, bool primary,
                      bool yes) {
        auto item = std::make_shared<MenuItem>();
        item->setName(name);
        item->setContentSize(Size(bw, kButtonHeight));
        item->setPosition(centreX, kMargin + kButtonHeight / 2);
        auto pill = CustomDraw::create([bw, primary, st](DrawContext& c) {
            float r = kButtonHeight / 2;
            if (primary) {
                c.filledRoundedRect(Rect(0, 0, bw, kButtonHeight), r, st.primary);
            } else {
                c.filledRoundedRect(Rect(0, 0, bw, kButtonHeight), r, st.secondaryEdge);
                c.filledRoundedRect(Rect(3, 3, bw - 6, kButtonHeight - 6), r - 3, st.secondary);
            }
        });
        pill->setContentSize(Size(bw, kButtonHeight));
        item->addChild(pill);
        auto label = Label::createWithTTF(m_director.runtime(), caption, m_font, 46);
        label->setColor(primary ? st.primaryCaption : st.secondaryCaption);
        float room = bw - 48;
        if (label->getContentSize().width > room) label->setScale(room / label->getContentSize().width);
        label->setPosition(bw / 2, kButtonHeight / 2);
        item->addChild(label, 1);
        item->onActivate = [this, yes](MenuItem&) { close(yes); };
        menu->addChild(item);
    };
    if (box.question) {
        float bw = std::min((w - 3 * kMargin) / 2, 340.f);
        button("messagebox.no", box.no, w / 2 - kMargin / 2 - bw / 2, bw, false, false);
        button("messagebox.yes", box.yes, w / 2 + kMargin / 2 + bw / 2, bw, true, true);
    } else {
        button("messagebox.ok", m_button ? m_button() : std::string("OK"), w / 2, std::min(w * 0.5f, 360.f), true, true);
    }

    auto keys = std::make_shared<KeyListener>();
    keys->onReleased = [this](KeyCode k) {
        if (k != KeyCode::Back && k != KeyCode::Enter) return false;
        close(k == KeyCode::Enter);
        return true;
    };
    root->addKeyListener(keys);
    d.overlay().addChild(root);
}

void MessageBox::enqueue(Box box) {
    auto same = [&](const Box& b) { return b.message == box.message && b.question == box.question; };
    if (std::find_if(m_queue.begin(), m_queue.end(), same) != m_queue.end()) return;
    m_history.push_back(box.message);
    m_queue.push_back(std::move(box));
    if (m_queue.size() == 1) present(m_queue.front());
}

void MessageBox::show(const std::string& title, const std::string& text) { enqueue({{title, text}, false, {}, {}, {}}); }

void MessageBox::ask(const std::string& title, const std::string& text, const std::string& yes, const std::string& no,
                     std::function<void(bool)> answered) {
    enqueue({{title, text}, true, yes, no, std::move(answered)});
}

void MessageBox::close(bool yes) {
    if (m_queue.empty()) return;
    Box done = std::move(m_queue.front());
    m_queue.pop_front();
    m_director.overlay().removeAllChildren();
    if (!m_queue.empty()) present(m_queue.front());
    if (done.answered) done.answered(yes && done.question);
}

void MessageBox::dismiss() { close(false); }

void MessageBox::clear() {
    m_history.clear();
    m_queue.clear();
    m_director.overlay().removeAllChildren();
}

}  // namespace tk
