#include "model/DayIndex.h"

#include <string.h>

#include "model/DayFormat.h"
#include "model/DayKey.h"
#include "model/Pieces.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {
namespace {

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

DayIndex DayIndex::load(const KeyValueStore& store) { return DayIndex(store.getString(keys::kListNote, "")); }

bool DayIndex::contains(std::string_view key) const {
    std::string_view index = m_text;
    // The same answer as comparing every piece, found with one substring
    // search for ",key," (plus the first and a comma-less last entry): the
    // search skips along the text instead of stopping at every entry.
    if (key.find(',') != std::string_view::npos) return false;  // never one whole piece
    if (key.empty()) {
        // Only an empty piece (",," or a leading ',') equals the empty key.
        return !index.empty() && (index.front() == ',' || index.find(",,") != std::string_view::npos);
    }
    auto isWholeEntryAt = [&](std::size_t at) {
        std::size_t after = at + key.size();
        return index.substr(at, key.size()) == key && (after == index.size() || index[after] == ',');
    };
    if (index.size() < key.size()) return false;
    if (isWholeEntryAt(0)) return true;
    if (index.size() > key.size() && index[index.size() - key.size() - 1] == ',' &&
        isWholeEntryAt(index.size() - key.size())) {
        return true;
    }
    std::string needle;
    needle.reserve(key.size() + 2);
    needle.append(1, ',').append(key).append(1, ',');
    return memmem(index.data(), index.size(), needle.data(), needle.size()) != nullptr;
}

std::vector<std::string> DayIndex::keys() const { return splitPieces(m_text, ','); }

std::string DayIndex::appended(std::string_view key) const {
    std::string out;
    out.reserve(m_text.size() + key.size() + 2);
    out = m_text;
    if (!out.empty() && out.back() != ',') out += ',';
    out.append(key).append(1, ',');
    return out;
}

Result<std::vector<std::string>> backupDayKeys(const KeyValueStore& store) {
    auto index = store.tryGetString(keys::kListNote, "");
    if (!index) return Failure{index.error()};
    return sendableDayKeys(*index);
}

CalendarMarks DayIndex::marks() const {
    CalendarMarks marks;
    const char* p = m_text.data();
    const char* const end = p + m_text.size();
    while (p < end) {
        const char* comma = static_cast<const char*>(memchr(p, ',', static_cast<std::size_t>(end - p)));
        const char* entryEnd = comma ? comma : end;
        // The entries we write, "D-M-Y" in plain digits, are read in one
        // pass; anything else goes through the general key reader.
        int day = 0, month = 0, dayDigits = 0, monthDigits = 0;
        const char* q = readDigits(p, entryEnd, day, dayDigits);
        const char* r = q;
        if (dayDigits > 0 && q < entryEnd && *q == '-') r = readDigits(q + 1, entryEnd, month, monthDigits);
        if (monthDigits > 0 && (r == entryEnd || *r == '-')) {
            marks.mark(day, month);
        } else {
            DayKeyReading reading = readDayKey(std::string_view(p, static_cast<std::size_t>(entryEnd - p)));
            if (reading.pieces >= 2) marks.mark(reading.numbers.day, reading.numbers.month);
        }
        p = comma ? comma + 1 : end;
    }
    return marks;
}

}  // namespace nm
