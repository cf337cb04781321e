#pragma once
// NoteKinds: what kind of note a day holds, for the small coloured dots the
// home calendar draws under a marked day's number. Five kinds, few enough to
// sit side by side in a cell and tell apart by colour:
//
//   intercourse          field 0 is "true" ("false" is a note of nothing)
//   body                 symptoms or moods
//   measure              a temperature or a weight
//   medicine
//   note                 the free note
//
// A text field counts when it holds anything but blanks; a number field when
// it reads as a number above 0 (older stores and restored backups hold
// "0.00" for a box saved empty: nothing was measured).
//
//   NoteKinds kinds = noteKindsOf(record);
//   if (kinds.has(NoteKind::Measure)) ...
//   CalendarMarks marks = calendarMarksOf(store);   // marks and their kinds
//   addNoteKindsOfMonth(marks, store, index.keys(), 3);  // or month by month
//
// Values and pure functions; calendarMarksOf on the store's thread.
#include <cstdint>
#include <string>
#include <vector>

namespace nm {

class CalendarMarks;
class DayRecord;
class KeyValueStore;

enum class NoteKind : std::uint8_t { Intercourse, Body, Measure, Medicine, Note };
inline constexpr int kNoteKindCount = 5;

class NoteKinds {
public:
    constexpr NoteKinds() = default;
    constexpr explicit NoteKinds(std::uint8_t bits) : m_bits(bits) {}
    constexpr bool has(NoteKind kind) const { return (m_bits & bit(kind)) != 0; }
    constexpr NoteKinds with(NoteKind kind) const { return NoteKinds(std::uint8_t(m_bits | bit(kind))); }
    constexpr NoteKinds operator|(NoteKinds other) const { return NoteKinds(std::uint8_t(m_bits | other.m_bits)); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr std::uint8_t bits() const { return m_bits; }
    constexpr bool operator==(const NoteKinds&) const = default;

private:
    static constexpr std::uint8_t bit(NoteKind kind) { return std::uint8_t(1u << unsigned(kind)); }
    std::uint8_t m_bits = 0;
};

NoteKinds noteKindsOf(const DayRecord& record);

// The days the index marks (DayIndex::marks), each with the kinds of every
// recorded day of that day and month, whatever its year: the dots belong to
// the same mark, and the mark does not look at the year either.
CalendarMarks calendarMarksOf(const KeyValueStore& store);

// The same kinds for one month (1-12) only, added to `marks`, from the
// index's entries `keys` (DayIndex::keys). Each recorded day's value is one
// read of the store (about 6 us), so a calendar reads the months it shows,
// not ten years of notes at once.
void addNoteKindsOfMonth(CalendarMarks& marks, const KeyValueStore& store, const std::vector<std::string>& keys,
                         int month);

}  // namespace nm
