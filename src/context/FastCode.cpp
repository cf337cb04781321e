/*
 * Wraps the model's calendar and text rules and adds the English name tables, the month grid, the
 * press timer and a random draw. The timer is the only state used here: one count per object,
 * shared by all controls that call pressIsTap. Began zeroes the count and schedules CountBegin on
 * the owner node; Ended or Cancelled must then come with the same node, or the ticking is not
 * stopped.
 */
#include "context/FastCode.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "model/Calendar.h"
#include "model/TextRules.h"
#include "toolkit/Events.h"
#include "toolkit/Node.h"
#include "context/AppContext.h"

namespace nm {


int FastCode::firstDayofNewYearAndMonth(int year) { return weekdayOfNewYear(year); }

int FastCode::numOfDaysInAMonth(int month, int year) {
    return month >= 1 && month <= 12 ? daysInMonth(month, year) : month;
}

std::vector<std::string> FastCode::getCalender(int year) { return monthTable(year); }

const char* FastCode::GetDayofWeek(int index, bool mondayFirst, bool full) {
    static const char* const kFull[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    static const char* const kShort[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (index < 0 || index > 6) return "";
    // The tables are Monday-first; Sunday-first index 0 is the table's 6.
    int slot = mondayFirst ? index : (index + 6) % 7;
    // Sunday-first 2 becomes (2 + 6) % 7 = 1, Tuesday; adding 6 instead of subtracting 1 keeps
    // index 0 from going negative.
    return full ? kFull[slot] : kShort[slot];
}

const char* FastCode::GetMonthOfYear(int month) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",
                                          "May",     "June",     "July",      "August",
                                          "September", "October", "November", "December"};
    if (month < 1 || month > 12) return "";
    return kMonths[month - 1];
}

std::vector<tk::Vec2> FastCode::GetNumberCalenderPosition(tk::Vec2 origin, tk::Vec2 step) {
    std::vector<tk::Vec2> cells;
    cells.reserve(42);
    for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= 7; ++column) {
            // Counting from 1 puts the first cell one step right of and below the origin: origin
            // (0, 100) with step (10, 20) gives (10, 80).
            cells.emplace_back(origin.x + column * step.x, origin.y - row * step.y);
        }
    }
    return cells;
}

int FastCode::getRemainTime(int start, int end) {
    // Widened before subtracting, since a large end minus a negative start could overflow int; the
    // result is then held between 0 and INT_MAX.
    long long left = static_cast<long long>(end) - start;
    if (left < 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// Plain char may be signed, where 0xC3 reads as -61 and would never reach 0x80 without the cast.
bool FastCode::invalidCharAscii(char byte) { return static_cast<unsigned char>(byte) >= 0x80; }

bool FastCode::invalidCharNumber(char byte) {
    return !((byte >= '0' && byte <= '9') || byte == ',' || byte == '.');
}

std::string FastCode::GetValidChar(std::string_view text) { return getValidChar(text); }
std::string FastCode::GetValidCharNumber(std::string_view text) { return getValidCharNumber(text); }
std::string FastCode::LimitedStr(std::string_view text, int n) { return limitedStr(text, n); }
std::string FastCode::AddBreakLine(std::string text, int n) {
    return addBreakLine(std::move(text), n);
}
int FastCode::CountStr(std::string_view text, std::string_view pattern) {
    return countStr(text, pattern);
}

void FastCode::CountBegin(float /*elapsed*/) {
    if (m_pressTimer <= 0) m_pressTimer = 0;
    // Added in double and stored back as single precision, so that three
    // ticks read as about 0.3 and two as 0.2 (not a tap).
    m_pressTimer = static_cast<float>(static_cast<double>(m_pressTimer) + 0.1);
}

float FastCode::EndCount() {
    float value = m_pressTimer < 0 ? 0 : m_pressTimer;
    m_pressTimer = 0;
    return value;
}

bool FastCode::pressIsTap(tk::Node& owner, tk::TouchPhase phase) {
    static constexpr char kKey[] = "fastcode.press";
    switch (phase) {
        case tk::TouchPhase::Began:
            EndCount();
            owner.schedule([this](float dt) { CountBegin(dt); }, kPressTick, kKey);
            return false;
        case tk::TouchPhase::Moved: return false;
        // The ticking stops before the count is read. One tick leaves 0.1, a tap; two leave 0.2,
        // which is not below kTapLimit.
        case tk::TouchPhase::Ended: owner.unschedule(kKey); return isTap(EndCount());
        case tk::TouchPhase::Cancelled:
            // Or the count would run on and spoil the next tap.
            owner.unschedule(kKey);
            EndCount();
            return false;
    }
    return false;
}

bool FastCode::PcRandom(float percentage) {
    // lrand48 gives 0 to 2147483647, so the left side runs from 0 to 1, and 0 percent never
    // succeeds.
    return static_cast<double>(lrand48()) / 2147483647.0 < percentage / 100.0;
}

}  // namespace nm
