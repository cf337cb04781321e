#include "model/CalendarMarks.h"

#include <string.h>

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

// Reads up to nine digits at `p` (so the value cannot overflow); `count` is
// how many there were.
const char* readDigits(const char* p, const char* end, int& value, int& count) {
    value = 0;
    count = 0;
    while (p < end && *p >= '0' && *p <= '9' && count < 9) {
        value = value * 10 + (*p++ - '0');
        ++count;
    }
    return p;
}

}  // namespace

void CalendarMarks::mark(int day, int month) {
    if (isCommon(day, month)) {
        m_common[month][day] = true;
    } else {
        m_other.emplace(day, month);
    }
}

CalendarMarks CalendarMarks::fromIndex(std::string_view index) {
    CalendarMarks marks;
    const char* p = index.data();
    const char* const end = p + index.size();
    while (p < end) {
        const char* comma = static_cast<const char*>(memchr(p, ',', static_cast<std::size_t>(end - p)));
        const char* entryEnd = comma ? comma : end;
        // The entries we write, "D-M-Y" in plain digits, are read in one
        // pass; anything else goes through the general reading.
        int day = 0, month = 0, dayDigits = 0, monthDigits = 0;
        const char* q = readDigits(p, entryEnd, day, dayDigits);
        const char* r = q;
        if (dayDigits > 0 && q < entryEnd && *q == '-') r = readDigits(q + 1, entryEnd, month, monthDigits);
        if (monthDigits > 0 && (r == entryEnd || *r == '-')) {
            marks.mark(day, month);
        } else if (readDayAndMonth(std::string_view(p, static_cast<std::size_t>(entryEnd - p)), day, month)) {
            // An entry without a month piece names no day at all.
            marks.mark(day, month);
        }
        p = comma ? comma + 1 : end;
    }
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
