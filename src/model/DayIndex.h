#pragma once
// DayIndex: the index "listNote" of recorded days as the store holds it. Its
// grammar (and the strict reading of an index from outside) is
// model/DayFormat.h.
//
// The stored text lists the day key (DayKey.h) of every day that has a
// record, each followed by ',', in the order the days got their first record:
// "5-3-2016,6-3-2016,". Entries are only ever appended. Readers split it by
// the splitting rule (Pieces.h), tolerate repeats (the first equal entry
// counts) and junk (a restored backup or an old store may hold anything).
//
// A DayIndex holds the stored text and answers each question in one pass
// over it, without copying it into pieces: a day's lookup is a substring
// search, marking a month reads the entries once.
//
//   DayIndex index = DayIndex::load(store);
//   if (!index.contains("5-3-2016")) store.setString(kListNote, index.appended("5-3-2016"));
//   CalendarMarks marks = index.marks();
//
// A value; any thread.
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "model/CalendarMarks.h"

namespace nm {

class KeyValueStore;

class DayIndex {
public:
    DayIndex() = default;
    explicit DayIndex(std::string stored) : m_text(std::move(stored)) {}
    // The index as stored ("" when absent).
    static DayIndex load(const KeyValueStore& store);

    const std::string& text() const { return m_text; }
    bool isEmpty() const { return m_text.empty(); }

    // True when `key` is an entry, by exact, case-sensitive equality.
    bool contains(std::string_view key) const;
    // The entries in stored order, repeats included (charts, backup).
    std::vector<std::string> keys() const;
    // The stored text with `key` appended as a new entry. A last entry that
    // lacks its closing ',' (an index brought by a restore may) gets it
    // first, so that the new key never merges with it.
    std::string appended(std::string_view key) const;
    // Which days of a calendar carry the record marker: day D of month M
    // when any entry has day D and month M, read as readDayKey reads them
    // (the year is not compared). An entry without a month marks nothing.
    CalendarMarks marks() const;

private:
    std::string m_text;
};

// The day keys whose values a backup sends: the distinct entries of the
// stored index that are day keys, in index order. Anything else an index may
// list (an index brought by a restore could name "appPass" or "kUId") is
// never sent. A failed read of the index is an error, not an empty backup.
Result<std::vector<std::string>> backupDayKeys(const KeyValueStore& store);

}  // namespace nm
