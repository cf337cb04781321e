#include "model/DayRecord.h"

#include <string.h>


#include "model/Pieces.h"
#include "model/Settings.h"
#include "toolkit/KeyValueStore.h"
#include "util/TextRules.h"

namespace nm {

namespace {

std::string withoutBars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '|') out += c;
    }
    return out;
}

std::size_t slot(DayField field) { return static_cast<std::size_t>(field); }

}  // namespace

DayRecord DayRecord::fromStoredValue(std::string_view value) {
    DayRecord record;
    forEachPiece(value, '|', [&](std::string_view piece) {
        record.m_fields.emplace_back(piece);
        return record.m_fields.size() < kDayFieldCount;
    });
    if (!record.m_fields.empty()) record.m_fields.resize(kDayFieldCount);
    return record;
}

DayRecord DayRecord::withField(DayField field, std::string text) {
    DayRecord record;
    record.setField(field, std::move(text));
    return record;
}

const std::string& DayRecord::field(DayField field) const {
    static const std::string kNone;
    return m_fields.empty() ? kNone : m_fields[slot(field)];
}

void DayRecord::setField(DayField field, std::string text) {
    if (m_fields.empty()) m_fields.resize(kDayFieldCount);
    m_fields[slot(field)] = std::move(text);
}

std::string DayRecord::storedValue() const {
    std::string value;
    for (int i = 0; i < kDayFieldCount; ++i) {
        if (!m_fields.empty()) value += m_fields[i];
        value += '|';
    }
    return value;
}

bool indexContains(std::string_view index, std::string_view key) {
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

DayRecord loadDay(const tk::KeyValueStore& store, const std::string& dayKey) {
    if (!indexContains(settings::listNote(store), dayKey)) return {};
    return DayRecord::fromStoredValue(store.getString(dayKey, ""));
}

void writeDayChange(tk::KeyValueStore& store, const std::string& dayKey, DayRecord& working,
                    DayField field, std::string_view text) {
    if (working.isEmpty()) {
        settings::setListNote(store, settings::listNote(store) + dayKey + ',');
        working = DayRecord::withField(field, withoutBars(text));
    } else {
        working.setField(field, withoutBars(text));
    }
    store.setString(dayKey, working.storedValue());
}

std::vector<std::string> listRecordedDays(const tk::KeyValueStore& store) {
    return splitPieces(settings::listNote(store), ',');
}

std::string storedDayValue(const tk::KeyValueStore& store, const std::string& dayKey) {
    return store.getString(dayKey, "");
}

std::string cleanFreeText(std::string_view typed) { return withoutBars(getValidChar(typed)); }

}  // namespace nm
