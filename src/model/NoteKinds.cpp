#include "model/NoteKinds.h"

#include <set>
#include <string>
#include <string_view>

#include "model/CalendarMarks.h"
#include "model/DayIndex.h"
#include "model/DayKey.h"
#include "model/DayRecord.h"

namespace nm {
namespace {

bool holdsText(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// "36.60", "62,5" or " 0.00": the leading number, read by hand so that the
// C locale of the store and the user's own ("," decimals) read alike.
bool holdsMeasure(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos) return false;
    if (text[i] == '+') ++i;
    bool nonZeroDigit = false, anyDigit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            nonZeroDigit = nonZeroDigit || c != '0';
        } else if (c != '.' && c != ',') {
            break;
        }
    }
    return anyDigit && nonZeroDigit;  // a leading '-' stops at once: no measure
}

}  // namespace

NoteKinds noteKindsOf(const DayRecord& record) {
    NoteKinds kinds;
    if (record.hadIntercourse()) kinds = kinds.with(NoteKind::Intercourse);
    if (holdsText(record.field(DayField::Symptoms)) || holdsText(record.field(DayField::Moods)))
        kinds = kinds.with(NoteKind::Body);
    if (holdsMeasure(record.field(DayField::Temperature)) || holdsMeasure(record.field(DayField::Weight)))
        kinds = kinds.with(NoteKind::Measure);
    if (holdsText(record.field(DayField::Medicine))) kinds = kinds.with(NoteKind::Medicine);
    if (holdsText(record.field(DayField::Note))) kinds = kinds.with(NoteKind::Note);
    return kinds;
}

void addNoteKindsOfMonth(CalendarMarks& marks, const KeyValueStore& store, const std::vector<std::string>& keys,
                         int month) {
    std::set<std::string_view> seen;  // an index may repeat a key; its value is read once
    for (const std::string& key : keys) {
        DayKeyReading reading = readDayKey(key);
        if (reading.pieces < 2 || reading.numbers.month != month) continue;
        if (!seen.insert(key).second) continue;
        NoteKinds kinds = noteKindsOf(DayRecord::fromStoredValue(storedDayValue(store, key)));
        if (!kinds.isEmpty()) marks.addKinds(reading.numbers.day, month, kinds);
    }
}

CalendarMarks calendarMarksOf(const KeyValueStore& store) {
    const DayIndex index = DayIndex::load(store);
    CalendarMarks marks = index.marks();
    const std::vector<std::string> keys = index.keys();
    for (int month = 1; month <= 12; ++month) addNoteKindsOfMonth(marks, store, keys, month);
    return marks;
}

}  // namespace nm
