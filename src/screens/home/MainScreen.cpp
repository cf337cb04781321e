#include "screens/home/MainScreen.h"

#include <algorithm>
#include <cstdio>

#include "model/Calendar.h"
#include "model/DayIndex.h"
#include "model/NoteKinds.h"
#include "model/Settings.h"
#include "toolkit/Button.h"
#include "toolkit/Label.h"
#include "toolkit/Menu.h"
#include "toolkit/Renderer.h"
#include "toolkit/Runtime.h"
#include "toolkit/Sprite.h"
#include "context/AppContext.h"
#include "context/FastCode.h"
#include "context/LocalizedString.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/Theme.h"

namespace nm {
namespace {

const char kCellImage[] = "img/bt/btChoseDay.png";
const char kMarkerImage[] = "img/bt/btExPreiods.png";
const char kTodayImage[] = "img/bt/btToday.png";
const char kWeekendImage[] = "img/calWeekend.png";

// The kinds of note under a noted day's number, in this order, one dot each
// (a heart for intercourse), centred in the band between the number and the
// cell's lower edge.
const struct {
    NoteKind kind;
    const char* image;
    const char* name;
    const char* legendKey;  // what the legend under the calendar calls it
} kKindDots[] = {
    {NoteKind::Intercourse, "img/bt/dot_intercourse.png", "dot.intercourse", "intercourse"},
    {NoteKind::Body, "img/bt/dot_body.png", "dot.body", "lgBody"},
    {NoteKind::Measure, "img/bt/dot_measure.png", "dot.measure", "lgMeasure"},
    {NoteKind::Medicine, "img/bt/dot_medicine.png", "dot.medicine", "medicine"},
    {NoteKind::Note, "img/bt/dot_note.png", "dot.note", "editNote"},
};
// The legend: its dots drawn larger than in the cells, its words small.
constexpr float kLegendDotScale = 1.6f;
constexpr float kLegendTextSize = 32;
constexpr float kLegendMargin = 40;     // from the screen's sides
constexpr float kLegendBelow = 44;      // its first line's centre under the calendar sheet
constexpr float kLegendLine = 50;       // between its lines
constexpr float kLegendEntryGap = 36;   // between one entry's word and the next dot
constexpr float kDotDrop = 0.35f;   // cell heights below the cell's centre
constexpr float kDotStep = 11;
// The number of a day with dots stands this much higher, to leave them room.
constexpr float kDotRaise = 7;

constexpr float kCellScale = 1.1f;
constexpr float kRowStep = 90;
constexpr float kColumns = 7.75f;  // the grid's x step is the width over this
constexpr float kHeaderRise = 80;  // weekday names sit this far above row 1
constexpr float kTitleRoom = 90;   // the month title's centre at least this far below the week's card

struct MonthShape {
    int first = 0;  // Monday-first weekday of the 1st
    int days = 30;
};

// The day cell as shown (scaled), or its intended size while the image is missing.
tk::Size cellSize(tk::ImageCache& images) {
    // Read from the shared image, not a throwaway sprite: it is asked for
    // every cell of a page.
    auto image = images.get(kCellImage);
    tk::Size s = image ? tk::Size(float(image->width), float(image->height)) : tk::Size(100, 74);
    return {s.width * kCellScale, s.height * kCellScale};
}

MonthShape shapeOf(const std::string& tableText) {
    MonthShape shape;
    std::sscanf(tableText.c_str(), "%d,%d", &shape.first, &shape.days);
    return shape;
}

}  // namespace

bool MainScreen::init() {
    if (!initScreen({ScreenId::Home, "img/bg3.jpg", true, std::nullopt})) return false;
    // Home's one advert rule, as the last step of being built. On a first
    // start home only passes the user on to the setup, which clears the
    // flag again at once: the banner is hidden as ever, but the flag is not
    // stored only to be cleared (two synced writes before the setup's first
    // frame).
    if (settings::startDate(store()) == 0) ctx().platform().hideBannerAds();
    else advert(AdScreen::Home, AdMoment::Built);
    m_frame = LayoutFrame::forVisible(m_visibleSize);
    m_today = ctx().clock().localNow();
    m_todayMonth = m_month = m_today.tm_mon + 1;
    m_todayYear = m_year = m_today.tm_year + 1900;
    return true;
}

void MainScreen::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    if (settings::startDate(store()) == 0) {
        goTo(ScreenId::Setup);
        return;
    }
    addControlFirst();
}

void MainScreen::addControlFirst() {
    addChild(ctx().fastCode().GetMnLayer(m_visibleSize), 5);

    auto frame = m_frame.makeLayer();
    addChild(frame, 1);
    m_container = tk::Layer::create();
    m_container->setContentSize(m_frame.size);
    m_container->setName("container");
    frame->addChild(m_container);
    const float W = m_frame.size.width;

    m_menu = tk::Menu::create();
    m_container->addChild(m_menu, 2);
    AddTopLbBanner();
    getDayEvents();
    addWeekCard();

    m_monthTitle = tk::Label::createWithTTF(ctx(), monthTitleText(), theme::font::kUi, 70);
    m_monthTitle->setColor(theme::kTextOnDark);
    // At 0.8 of the running y, or lower when the week's card reaches down
    // there (on a short frame the card can end near or below 0).
    m_titleY = std::min(0.8f * m_runningY, m_weekCardBottom - kTitleRoom);
    m_titleHeight = m_monthTitle->getContentSize().height;
    m_monthTitle->setPosition(W / 2, m_titleY);
    m_monthTitle->setName("monthTitle");
    m_container->addChild(m_monthTitle, 2);

    auto report = [this](tk::MenuItem& item) { onButtonTouch(item.getTag()); };
    const struct {
        int tag;
        const char* name;
        float rotation;
        float x;
    } arrows[] = {{kPreviousMonth, "previousMonth", 180, 0.12f * W}, {kNextMonth, "nextMonth", 0, 0.88f * W}};
    for (const auto& a : arrows) {
        auto arrow = MyMenuItemSprite::create(ctx(), "img/bt/btArr.png", report);
        if (!arrow) continue;
        arrow->setTag(a.tag);
        arrow->setName(a.name);
        arrow->setRotation(a.rotation);
        arrow->setPosition(a.x, m_titleY);
        m_menu->addChild(arrow);
    }

    if (auto background = tk::Sprite::create(ctx(), "img/calBg.png")) {
        tk::Size s = background->getContentSize();
        float scale = W / s.width;
        m_sheetScale = scale;
        background->setScale(scale);
        background->setPosition(W / 2, m_titleY - s.height * scale / 2 + 0.65f * m_titleHeight);
        m_container->addChild(background, 0);
        addKindLegend(m_titleY - s.height * scale + 0.65f * m_titleHeight - kLegendBelow);
    }

    AddCalender();
}

std::string MainScreen::monthTitleText() const {
    char year[16];
    std::snprintf(year, sizeof year, "   %d", m_year);
    return LocalizedString(ctx(), std::string(FastCode::GetMonthOfYear(m_month))) + year;
}

void MainScreen::AddCalender() {
    m_monthTable = FastCode::getCalender(m_year);
    // The grid's columns start one step right of its origin; at an origin of
    // 0 the seven of them would stand 15 units right of the title and the
    // calendar sheet. The origin is moved so that they are centred under
    // them.
    const float step = m_frame.size.width / kColumns;
    m_grid = FastCode::GetNumberCalenderPosition({m_frame.size.width / 2 - 4 * step, m_titleY - 2 * m_titleHeight},
                                                 {step, kRowStep});
    getEvents();
    AddCalenderM(m_month);
}

void MainScreen::getEvents() {
    const DayIndex index = DayIndex::load(store());
    m_marks = index.marks();
    m_indexKeys = index.keys();
    m_kindsRead.reset();
    m_appointments = settings::appointments(store());
}

const char* MainScreen::checkEvent(int day, int month) const {
    return m_marks.isMarked(day, month) ? kMarkerImage : nullptr;
}

void MainScreen::AddCalenderM(int month) {
    for (int m = 1; m <= 12; ++m) m_container->removeChildByTag(kPageTag + m);

    auto page = tk::Layer::create();
    page->setContentSize({m_frame.size.width, m_frame.size.height / 2});
    page->setTag(kPageTag + month);
    page->setName("page");
    m_container->addChild(page, 1);

    // The kinds of note of this month's days and of the grey days around.
    for (int m = std::max(1, month - 1); m <= std::min(12, month + 1); ++m) {
        if (m_kindsRead.test(std::size_t(m))) continue;
        addNoteKindsOfMonth(m_marks, store(), m_indexKeys, m);
        m_kindsRead.set(std::size_t(m));
    }

    const MonthShape shape = shapeOf(m_monthTable[month - 1]);
    const bool mondayFirst = settings::isMonFirst(store());
    const int g = mondayFirst ? 1 : 0;

    // The weekday names, Saturday's and Sunday's red over a faint wash down
    // their columns, wherever the first day of the week puts them.
    for (int column = 0; column < 7; ++column) {
        const bool weekend = isWeekendColumn(column, mondayFirst);
        auto name = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), FastCode::GetDayofWeek(column, mondayFirst, false)),
                                             theme::font::kUi, 42);
        name->setColor(weekend ? theme::kAlert : theme::kText);
        name->setPosition(m_grid[column] + tk::Vec2(0, kHeaderRise));
        page->addChild(name, 2);
        if (!weekend) continue;
        if (auto wash = tk::Sprite::create(ctx(), kWeekendImage)) {
            // Centred between the first and the sixth row of cells.
            wash->setScale(m_sheetScale);
            wash->setPosition((m_grid[column] + m_grid[column + 35]) * 0.5f);
            wash->setName("weekendWash");
            page->addChild(wash, 0);
        }
    }

    for (int d = 1; d <= shape.days; ++d) {
        addDayCell(*page, d, d + shape.first - g, d, {d, month}, 45, 255);
        if (d == m_today.tm_mday && month == m_todayMonth && m_year == m_todayYear) {
            if (auto ring = tk::Sprite::create(ctx(), kTodayImage)) {
                tk::Vec2 cell = m_grid[d + shape.first - g];
                tk::Size size = cellSize(ctx().images());
                ring->setScale(0.8f);
                ring->setPosition(cell - tk::Vec2(0.3f * size.width, 0.3f * size.height));
                ring->setName("todayRing");
                page->addChild(ring, 5);
            }
        }
    }

    markAppointments(*page, month, shape.first - g);

    // Grey days of the month before, from the 1st's column back to the first column.
    if (month > 1) {
        const MonthShape before = shapeOf(m_monthTable[month - 2]);
        for (int i = shape.first; i >= g; --i) {
            int day = before.days + i - shape.first;
            addDayCell(*page, kLeadingCell + day, i - g, day, {day, month - 1}, 42, 80);
        }
    }
    // Grey days of the month after, to the end of the sixth row.
    if (month < 12) {
        for (int i = 1; i < 42 + g - shape.first - shape.days; ++i)
            addDayCell(*page, kTrailingCell + i, shape.first + shape.days + i - g, i, {i, month + 1}, 42, 80);
    }
}

void MainScreen::addDayCell(tk::Layer& page, int tag, int gridIndex, int number, DayOfMonth day, float fontSize,
                            std::uint8_t numberOpacity) {
    if (gridIndex < 0 || gridIndex >= int(m_grid.size())) return;
    const char* marker = checkEvent(day.day, day.month);
    tk::Vec2 at = m_grid[gridIndex];
    float cellHeight = cellSize(ctx().images()).height;
    if (auto cell = tk::Button::create(ctx(), kCellImage)) {
        if (marker) {
            cell->loadTextureNormal(marker);
            cell->loadTexturePressed(marker);
        }
        cell->setTag(tag);
        cell->setScale(kCellScale);
        cell->setPosition(at);
        // The touch goes on to the screen too, so that a drag that starts on
        // a day still moves the content.
        cell->setSwallowTouches(false);
        cell->onTouch = [this](tk::Button& b, tk::TouchPhase phase) { onCellTouch(b, phase); };
        page.addChild(cell, 1);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    auto label = tk::Label::createWithTTF(ctx(), text, theme::font::kUi, fontSize);
    label->setColor(theme::kText);
    const NoteKinds kinds = marker ? m_marks.kindsOn(day.day, day.month) : NoteKinds();
    // Above the dots the number stands higher by the half of whatever a
    // larger text size adds to it, so that its foot stays clear of them.
    const float textScale = ctx().fonts().textScale();
    const float growth = label->getContentSize().height * (1 - 1 / std::max(1.f, textScale)) / 2;
    label->setPosition(at - tk::Vec2(0, 0.1f * cellHeight - (kinds.isEmpty() ? 0 : kDotRaise + growth)));
    // A marked day of the shown month is a little lighter; grey days stay grey.
    label->setOpacity(marker && numberOpacity == 255 ? 200 : numberOpacity);
    page.addChild(label, 2);
    addKindDots(page, tag, at - tk::Vec2(0, kDotDrop * cellHeight), kinds, numberOpacity == 255 ? 255 : 140);
}

// What the dots mean, under the calendar sheet: each dot with its word, the
// entries flowing into centred lines as the width allows (Vietnamese words
// are longer).
void MainScreen::addKindLegend(float y) {
    struct Entry {
        std::shared_ptr<tk::Sprite> dot;
        std::shared_ptr<tk::Label> word;
        float width;
    };
    std::vector<std::vector<Entry>> lines(1);
    std::vector<float> widths(1, 0.f);
    const float room = m_frame.size.width - 2 * kLegendMargin;
    for (const auto& kind : kKindDots) {
        auto dot = tk::Sprite::create(ctx(), kind.image);
        if (!dot) continue;
        dot->setScale(kLegendDotScale);
        auto word = tk::Label::createWithTTF(ctx(), LocalizedString(ctx(), kind.legendKey), theme::font::kUi, kLegendTextSize);
        word->setColor(theme::kText);
        word->setAnchorPoint({0, 0.5f});
        const float dotWidth = dot->getContentSize().width * kLegendDotScale;
        Entry entry{dot, word, dotWidth + 10 + word->getContentSize().width};
        float needed = entry.width + (lines.back().empty() ? 0 : kLegendEntryGap);
        if (!lines.back().empty() && widths.back() + needed > room) {
            lines.emplace_back();
            widths.push_back(0);
            needed = entry.width;
        }
        widths.back() += needed;
        lines.back().push_back(entry);
    }
    // Lines stand apart by their words' height at a larger text size.
    float lineStep = kLegendLine;
    for (const auto& line : lines)
        for (const Entry& e : line) lineStep = std::max(lineStep, e.word->getContentSize().height + 6);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float x = (m_frame.size.width - widths[i]) / 2;
        const float lineY = y - float(i) * lineStep;
        for (Entry& e : lines[i]) {
            const float dotWidth = e.dot->getContentSize().width * kLegendDotScale;
            e.dot->setPosition(x + dotWidth / 2, lineY);
            e.dot->setName("legendDot");
            e.word->setPosition(x + dotWidth + 10, lineY);
            e.word->setName("legendWord");
            m_container->addChild(e.dot, 2);
            m_container->addChild(e.word, 2);
            x += e.width + kLegendEntryGap;
        }
    }
}

void MainScreen::addKindDots(tk::Layer& page, int tag, tk::Vec2 centre, NoteKinds kinds, std::uint8_t opacity) {
    int count = 0;
    for (const auto& dot : kKindDots) count += kinds.has(dot.kind) ? 1 : 0;
    float x = centre.x - kDotStep * float(count - 1) / 2;
    for (const auto& dot : kKindDots) {
        if (!kinds.has(dot.kind)) continue;
        if (auto sprite = tk::Sprite::create(ctx(), dot.image)) {
            sprite->setPosition(x, centre.y);
            sprite->setName(dot.name);
            sprite->setTag(tag);
            sprite->setOpacity(opacity);
            page.addChild(sprite, 3);
        }
        x += kDotStep;
    }
}

void MainScreen::onCellTouch(tk::Button& cell, tk::TouchPhase phase) {
    if (ctx().fastCode().pressIsTap(*this, phase)) onCalenderTouch(cell.getTag());
}

void MainScreen::onCalenderTouch(int tag) {
    std::tm date = ctx().clock().localNow();
    if (tag < kLeadingCell) {
        date.tm_mday = tag;
        date.tm_mon = m_month - 1;
    } else if (tag < kTrailingCell) {
        date.tm_mday = tag - kLeadingCell;
        date.tm_mon = m_month - 2;
    } else {
        date.tm_mday = tag - kTrailingCell;
        date.tm_mon = m_month;
    }
    date.tm_year = m_year - 1900;
    date.tm_isdst = -1;
    std::mktime(&date);  // month -1 and 12 roll into the years around
    ctx().navigation().goToDayNote(date);
}

void MainScreen::onButtonTouch(int tag) {
    playTouchSound();
    if (tag == kNextMonth) {
        if (m_month <= 11) AddCalenderM(m_month + 1);
        if (++m_month > 12) {
            m_month = 1;
            ++m_year;
            AddCalender();
        }
    } else if (tag == kPreviousMonth) {
        if (m_month >= 2) AddCalenderM(m_month - 1);
        if (--m_month < 1) {
            m_month = 12;
            --m_year;
            AddCalender();
        }
    } else {
        return;
    }
    if (m_monthTitle) m_monthTitle->setString(monthTitleText());
}

bool MainScreen::touchBegan(tk::Touch& touch) {
    m_dragging = false;
    return Screen::touchBegan(touch);
}

void MainScreen::touchMoved(tk::Touch& touch) {
    float dy = touch.location.y - m_lastTouch.y;
    m_lastTouch = touch.location;
    if (!m_container) return;
    moveContainerBy(dy / m_frame.scale);
    if (!m_dragging && (touch.location - touch.start).length() > kDragSlop) {
        m_dragging = true;
        // The content moves with the finger, so the day under it would see a
        // tap; as a scroll view does, the drag takes the touch from it.
        touch.takeOver();
    }
}

bool MainScreen::scrollWheel(tk::Vec2, float dy) {
    if (!m_container) return false;
    moveContainerBy(-dy * 60.f);
    return true;
}

void MainScreen::moveContainerBy(float dy) {
    float y = m_container->getPositionY() + dy;
    float ceiling = kDragCeiling * m_frame.size.height;
    if (y < kDragFloor) y = kDragFloor + 2;
    if (y > ceiling) y = ceiling + 2;
    m_container->setPosition(0, y);
}

}  // namespace nm
