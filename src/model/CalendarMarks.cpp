#include "model/CalendarMarks.h"

#include "model/DayKey.h"
#include "model/Pieces.h"

namespace nm {
namespace {

bool isCommon(int day, int month) { return day >= 1 && day <= 31 && month >= 1 && month <= 12; }

}  // namespace

void CalendarMarks::mark(int day, int month) {
    if (isCommon(day, month)) {
        m_common[month][day] = true;
    } else {
        m_other.emplace(day, month);
    }
}

bool CalendarMarks::isMarked(int day, int month) const {
    if (isCommon(day, month)) return m_common[month][day];
    return m_other.count({day, month}) != 0;
}

void CalendarMarks::addKinds(int day, int month, NoteKinds kinds) {
    if (isCommon(day, month)) m_kinds[month][day] = (NoteKinds(m_kinds[month][day]) | kinds).bits();
}

NoteKinds CalendarMarks::kindsOn(int day, int month) const {
    return isCommon(day, month) ? NoteKinds(m_kinds[month][day]) : NoteKinds();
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
