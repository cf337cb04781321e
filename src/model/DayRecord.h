#pragma once
// DayRecord: one calendar day's notes and the rules by which they are stored.
//
// Two kinds of value live in the store:
// - the index "listNote": the day key (DayKey.h) of every day that has a
//   record, each followed by ',', in the order the days got their first
//   record ("5-3-2016,6-3-2016,"); entries are only ever appended;
// - the day value, under the day key: eight fields, each followed by '|'
//   ("true|cramps||36.60|||||"), by position the DayField below.
// A day has a record only when its key is in the index; a value under an
// unlisted key is never read. Readers use the first equal index entry and
// tolerate repeats.
//
//   DayRecord record = loadDay(store, dayKeyOf(date));          // working copy
//   writeDayChange(store, key, record, DayField::Symptoms,      // index first,
//                  cleanFreeText(typed));                        // then the value
//
// Threading: UI thread, like the store.
#include <string>
#include <string_view>
#include <vector>

namespace tk {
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
inline constexpr int kDayFieldCount = 8;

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

// True when `key` is an entry of `index`, by exact, case-sensitive equality.
bool indexContains(std::string_view index, std::string_view key);

// The day's record: empty unless `dayKey` is listed in the index, else the
// stored value read by DayRecord::fromStoredValue.
DayRecord loadDay(const tk::KeyValueStore& store, const std::string& dayKey);

// The write rule, done after every single change. When `working` is empty
// the key and a ',' are appended to the index (read again from the store) and
// `working` becomes a fresh record with only `field` set; otherwise only
// `field` is replaced. Then the whole value is stored under `dayKey`. The
// index is always written before the value. Any '|' in `text` is dropped so
// that a field can never shift the others. `dayKey` must be a key made by
// dayKeyOf.
void writeDayChange(tk::KeyValueStore& store, const std::string& dayKey, DayRecord& working,
                    DayField field, std::string_view text);

// The index entries in stored order, repeats included (home calendar,
// charts, backup).
std::vector<std::string> listRecordedDays(const tk::KeyValueStore& store);

// The value stored under a day key as it is ("" when absent), for readers
// that walk the index themselves (charts, backup).
std::string storedDayValue(const tk::KeyValueStore& store, const std::string& dayKey);

// What a free-text dialog stores: FastCode::GetValidChar of the text, then
// every '|' removed.
std::string cleanFreeText(std::string_view typed);

}  // namespace nm
