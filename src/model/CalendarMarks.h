#pragma once
// CalendarMarks: which days of the home calendar carry the record marker.
//
// A day D of month M is marked when any day key of the index has day D and
// month M, the numbers read as readDayKey reads them. The year is not
// compared: a record of 5 March 2015 marks 5 March in every year shown.
//
// The index is parsed once into a small table, so that marking a month's 42
// cells costs one pass over the index instead of 42.
//
//   auto marks = CalendarMarks::fromIndex(settings::listNote(store));
//   if (marks.isMarked(14, 2)) ...
//
// Pure; a value, any thread.
#include <set>
#include <string_view>
#include <utility>

namespace nm {

class CalendarMarks {
public:
    CalendarMarks() = default;  // nothing marked
    static CalendarMarks fromIndex(std::string_view index);

    // `month` 1-12 for the calendar; any numbers are answered by the rule.
    bool isMarked(int day, int month) const;
    bool isEmpty() const;

private:
    void mark(int day, int month);

    // Days 1-31 of months 1-12, the only ones a calendar asks for, sit in a
    // fixed table; whatever else junk entries carry sits in the set.
    bool m_common[13][32] = {};
    std::set<std::pair<int, int>> m_other;
};

// The rule read literally: every entry of the index in order, the first match
// decides. Kept for checking CalendarMarks against it.
bool isMarkedByIndex(std::string_view index, int day, int month);

}  // namespace nm
