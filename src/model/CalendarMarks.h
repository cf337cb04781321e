#pragma once
// CalendarMarks: which days of the home calendar carry the record marker,
// as a table read once from the index (DayIndex::marks) and asked 42 times
// a month.
//
//   CalendarMarks marks = DayIndex::load(store).marks();
//   if (marks.isMarked(14, 2)) ...
//   CalendarMarks withKinds = calendarMarksOf(store);  // and what each day holds
//
// A value; any thread.
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

#include "model/NoteKinds.h"

namespace nm {

class CalendarMarks {
public:
    CalendarMarks() = default;  // nothing marked

    void mark(int day, int month);
    // `month` 1-12 for the calendar; any numbers are answered.
    bool isMarked(int day, int month) const;
    bool isEmpty() const;
    // What the marked days hold (NoteKinds.h): added to a day's kinds, asked
    // for the calendar's days 1-31 of months 1-12 (none elsewhere).
    void addKinds(int day, int month, NoteKinds kinds);
    NoteKinds kindsOn(int day, int month) const;

private:
    // Days 1-31 of months 1-12, the only ones a calendar asks for, sit in a
    // fixed table; whatever else junk entries carry sits in the set.
    bool m_common[13][32] = {};
    std::uint8_t m_kinds[13][32] = {};
    std::set<std::pair<int, int>> m_other;
};

// The marker rule read literally: every entry of the index in order, through
// the general key reader, the first match decides. The reference that
// DayIndex::marks is checked against (tests, fuzzing, benchmarks).
bool isMarkedByIndex(std::string_view index, int day, int month);

}  // namespace nm
