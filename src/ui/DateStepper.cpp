#include "ui/DateStepper.h"

#include <string>

#include <algorithm>

#include "model/DayKey.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

const char kArrowImage[] = "img/bt/btArr.png";  // points right
const char kRepeatKey[] = "datestepper.repeat";

// An arrow that, held down, steps again and again: after kRepeatDelay, then
// every kRepeatInterval, until the finger lifts or slides off. A press that
// repeated does not step once more when it lifts.
class RepeatingArrow : public MyMenuItemSprite {
public:
    using MyMenuItemSprite::MyMenuItemSprite;
    static std::shared_ptr<RepeatingArrow> create(tk::Runtime& runtime, std::function<void(tk::MenuItem&)> onActivate) {
        auto item = std::make_shared<RepeatingArrow>(runtime);
        if (!item->setNormalImage(kArrowImage) || !item->setSelectedImage(kArrowImage)) return nullptr;
        item->onActivate = std::move(onActivate);
        return item;
    }
    void selected() override {
        MyMenuItemSprite::selected();
        m_held = 0;
        m_repeated = false;
        schedule([this](float dt) {
            m_held += dt;
            // A little slack: the timer's ticks add up to the delay in steps.
            if (m_held + 1e-3f < DateStepper::kRepeatDelay) return;
            m_repeated = true;
            if (auto step = onActivate) step(*this);
        }, DateStepper::kRepeatInterval, kRepeatKey);
    }
    void unselected() override {
        unschedule(kRepeatKey);
        MyMenuItemSprite::unselected();
    }
    void activate() override {
        if (m_repeated) return;
        MyMenuItemSprite::activate();
    }
    const char* className() const override { return "MyMenuItemSprite"; }

private:
    float m_held = 0;
    bool m_repeated = false;
};

}  // namespace

int DateStepper::stepped(int tag, int value, int currentYear) {
    switch (tag) {
        case kDayUp: return value <= 30 ? value + 1 : value;
        case kMonthUp: return value <= 11 ? value + 1 : value;
        case kYearUp: return value < std::min(currentYear, kLastYear) ? value + 1 : value;
        case kYearDown: return value > kFirstYear ? value - 1 : value;
        case kDayDown:
        case kMonthDown: return value > 1 ? value - 1 : value;
        default: return value;
    }
}

DateStepper::DateStepper(tk::Runtime& runtime) : m_runtime(&runtime) {
    for (auto& label : m_labels) {
        label = tk::Label::createWithTTF(runtime, "1", theme::font::kUi, kFontSize);
        label->setColor(theme::kText);
    }
    m_labels[0]->setName("pickDay");
    m_labels[1]->setName("pickMonth");
    m_labels[2]->setName("pickYear");
}

void DateStepper::setDate(int day, int month, int year) {
    m_labels[0]->setString(std::to_string(day));
    m_labels[1]->setString(std::to_string(month));
    m_labels[2]->setString(std::to_string(year));
}

void DateStepper::press(int tag) {
    if (tag < kDayUp || tag > kYearDown) return;
    int field = tag / 2;
    int before = valueOf(field);
    int after = stepped(tag, before, m_currentYear);
    if (after != before) m_labels[field]->setString(std::to_string(after));
}

int DateStepper::valueOf(int field) const { return readLeadingInt(m_labels[field]->getString()); }
int DateStepper::day() const { return valueOf(0); }
int DateStepper::month() const { return valueOf(1); }
int DateStepper::year() const { return valueOf(2); }

float DateStepper::numberHeight() const { return m_labels[0]->getContentSize().height; }

void DateStepper::place(tk::Node& parent, tk::Menu& menu, float width, float y,
                        const std::function<void(tk::MenuItem&)>& onArrow) {
    for (int field = 0; field < 3; ++field) {
        float x = (0.25f + 0.25f * field) * width;
        m_labels[field]->setPosition(x, y);
        parent.addChild(m_labels[field], 5);
        // The arrow image points right: turned up for +, down for −.
        const struct {
            int tag;
            float rotation;
            float dy;
        } arrows[] = {{2 * field, -90, kArrowOffset}, {2 * field + 1, 90, -kArrowOffset}};
        for (const auto& a : arrows) {
            auto item = RepeatingArrow::create(*m_runtime, onArrow);
            if (!item) continue;
            item->setTag(a.tag);
            item->setScale(kArrowScale);
            item->setRotation(a.rotation);
            item->setPosition(x, y + a.dy);
            menu.addChild(item);
        }
    }
}

}  // namespace nm
