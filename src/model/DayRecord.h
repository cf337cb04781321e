#pragma once
// DayRecord: one calendar day's notes and the rules by which they are stored.
//
// Two kinds of value live in the store:
// - the index "listNote" of recorded days (DayIndex.h);
// - the day value, under the day key: eight fields, each followed by '|'
//   ("true|cramps||36.60|||||"), by position the DayField below.
// A day has a record only when its key is in the index; a value under an
// unlisted key is never read.
//
//   DayRecord record = loadDay(store, dayKeyOf(date));          // working copy
//   if (!writeDayChange(store, key, record, DayField::Symptoms, // index first,
//                       cleanFreeText(typed)))                  // then the value
//       ... tell the user the note was not saved ...
//
// Threading: UI thread, like the store.
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "model/DayFormat.h"

namespace nm {
class KeyValueStore;
}

namespace nm {

enum class DayField : int {
    Intercourse = 0,  // "true", "false" or "" (never set)
    Symptoms = 1,     // free text
    Moods = 2,        // free text
    Temperature = 3,  // "%.2f" number or "" (never saved)
    Weight = 4,       // "%.2f" number or ""
    Medicine = 5,     // free text
    Note = 6,         // free text
    Flow = 7,         // "0".."4" or ""; carried, never edited here
};
inline constexpr int kDayFieldCount = int(kDayValueFields);

inline constexpr char kIntercourseYes[] = "true";
inline constexpr char kIntercourseNo[] = "false";

class DayRecord {
public:
    // Empty: the day has no record.
    DayRecord() = default;
    // A stored day value split on '|': no piece gives an empty record; fewer
    // than eight pieces are completed with "" fields, pieces beyond the
    // eighth are dropped.
    static DayRecord fromStoredValue(std::string_view value);
    // A fresh record: `field` holds `text`, every other field "".
    static DayRecord withField(DayField field, std::string text);

    bool isEmpty() const { return m_fields.empty(); }
    // The field's text; "" for an empty record.
    const std::string& field(DayField field) const;
    // Replaces one field. An empty record first becomes eight "" fields.
    void setField(DayField field, std::string text);
    // True when field 0 is "true".
    bool hadIntercourse() const { return field(DayField::Intercourse) == kIntercourseYes; }

    // "%s|%s|%s|%s|%s|%s|%s|%s|" of the eight fields; eight '|' for an
    // empty record.
    std::string storedValue() const;

    const std::vector<std::string>& fields() const { return m_fields; }
    bool operator==(const DayRecord&) const = default;

private:
    std::vector<std::string> m_fields;  // empty or exactly eight
};

// The day's record: empty unless `dayKey` is listed in the index, else the
// stored value read by DayRecord::fromStoredValue.
DayRecord loadDay(const KeyValueStore& store, const std::string& dayKey);
// The same, but a failed read of the index or the value is an error, not a
// day without notes: a screen that shows the day and then writes it must
// know the difference.
Result<DayRecord> tryLoadDay(const KeyValueStore& store, const std::string& dayKey);

// The write rule, done after every single change. When `working` is empty
// the key is appended to the index (read again from the store) and `working`
// becomes a fresh record with only `field` set; otherwise only `field` is
// replaced. Then the whole value is stored under `dayKey`. The index is
// always written before the value, and both in one transaction: a process
// killed in between leaves neither. A failed read of the index fails the
// change (a short index is never written over the stored one). Any '|' in `text` is dropped so that a
// field can never shift the others. `dayKey` must be a key made by dayKeyOf.
// On failure the store is as before and `working` is unchanged.
Status writeDayChange(KeyValueStore& store, const std::string& dayKey, DayRecord& working, DayField field,
                      std::string_view text);

// The value stored under a day key as it is ("" when absent), for readers
// that walk the index themselves (charts, backup).
std::string storedDayValue(const KeyValueStore& store, const std::string& dayKey);

// What a free-text dialog stores: FastCode::GetValidChar of the text (the
// write rule then drops every '|').
std::string cleanFreeText(std::string_view typed);

}  // namespace nm
