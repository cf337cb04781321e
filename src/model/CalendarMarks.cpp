#include "model/CalendarMarks.h"

#include "model/DayKey.h"
#include "model/Pieces.h"

namespace nm {

namespace {

bool isCommon(int day, int month) { return day >= 1 && day <= 31 && month >= 1 && month <= 12; }

// The day and month of an entry as readDayKey reads them, without walking
// the year piece: nothing when the entry has fewer than two pieces (no '-',
// or only a trailing one).
bool readDayAndMonth(std::string_view key, int& day, int& month) {
    std::size_t first = key.find('-');
    if (first == std::string_view::npos || first + 1 == key.size()) return false;
    std::size_t second = key.find('-', first + 1);
    if (second == std::string_view::npos) second = key.size();
    day = readLeadingInt(key.substr(0, first));
    month = readLeadingInt(key.substr(first + 1, second - first - 1));
    return true;
}

}  // namespace

CalendarMarks CalendarMarks::fromIndex(std::string_view index) {
    CalendarMarks marks;
    forEachPiece(index, ',', [&](std::string_view key) {
        int day = 0, month = 0;
        // An entry without a month piece names no day at all.
        if (!readDayAndMonth(key, day, month)) return true;
        if (isCommon(day, month)) {
            marks.m_common[month][day] = true;
        } else {
            marks.m_other.emplace(day, month);
        }
        return true;
    });
    return marks;
}

bool CalendarMarks::isMarked(int day, int month) const {
    if (isCommon(day, month)) return m_common[month][day];
    return m_other.count({day, month}) != 0;
}

bool CalendarMarks::isEmpty() const {
    for (const auto& month : m_common) {
        for (bool marked : month) {
            if (marked) return false;
        }
    }
    return m_other.empty();
}

bool isMarkedByIndex(std::string_view index, int day, int month) {
    bool marked = false;
    forEachPiece(index, ',', [&](std::string_view key) {
        DayKeyReading reading = readDayKey(key);
        marked = reading.pieces >= 2 && reading.numbers.day == day && reading.numbers.month == month;
        return !marked;
    });
    return marked;
}

}  // namespace nm
