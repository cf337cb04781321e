#include "model/DayRecord.h"

#include "model/DayFormat.h"
#include "model/DayIndex.h"
#include "model/Pieces.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"
#include "model/TextRules.h"

namespace nm {

namespace {

std::size_t slot(DayField field) { return static_cast<std::size_t>(field); }

}  // namespace

DayRecord DayRecord::fromStoredValue(std::string_view value) {
    DayRecord record;
    record.m_fields = dayFieldsOf(value);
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

std::string DayRecord::storedValue() const { return dayValueOf(m_fields); }

DayRecord loadDay(const KeyValueStore& store, const std::string& dayKey) {
    if (!DayIndex::load(store).contains(dayKey)) return {};
    return DayRecord::fromStoredValue(store.getString(dayKey, ""));
}

Result<DayRecord> tryLoadDay(const KeyValueStore& store, const std::string& dayKey) {
    auto index = store.tryGetString(keys::kListNote, "");
    if (!index) return Failure{index.error()};
    if (!DayIndex(std::move(*index)).contains(dayKey)) return DayRecord{};
    auto value = store.tryGetString(dayKey, "");
    if (!value) return Failure{value.error()};
    return DayRecord::fromStoredValue(*value);
}

Status writeDayChange(KeyValueStore& store, const std::string& dayKey, DayRecord& working, DayField field,
                      std::string_view text) {
    DayRecord changed = working;
    bool firstRecord = changed.isEmpty();
    if (firstRecord) changed = DayRecord::withField(field, dayFieldTextOf(text));
    else changed.setField(field, dayFieldTextOf(text));
    Status written = store.transaction([&]() -> Status {
        if (firstRecord) {
            // A failed read is no empty index: writing the key onto "" would
            // unlist every other day.
            auto index = store.tryGetString(keys::kListNote, "");
            if (!index) return Failure{index.error()};
            if (Status s = store.setString(keys::kListNote, DayIndex(std::move(*index)).appended(dayKey)); !s)
                return s;
        }
        return store.setString(dayKey, changed.storedValue());
    });
    if (written) working = std::move(changed);
    return written;
}

std::string storedDayValue(const KeyValueStore& store, const std::string& dayKey) {
    return store.getString(dayKey, "");
}

std::string cleanFreeText(std::string_view typed) { return getValidChar(typed); }

}  // namespace nm
