#include "model/NotesExport.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>

#include "model/DayIndex.h"

namespace nm {
namespace {

constexpr DayField kNotedFields[] = {DayField::Intercourse, DayField::Symptoms, DayField::Moods,
                                     DayField::Temperature, DayField::Weight,   DayField::Medicine,
                                     DayField::Note};

auto order(const DayKeyNumbers& d) { return std::tuple(d.year, d.month, d.day); }

}  // namespace

std::vector<NotedDay> notedDays(const KeyValueStore& store) {
    std::vector<NotedDay> days;
    std::set<std::string> seen;
    for (const std::string& key : DayIndex::load(store).keys()) {
        auto date = tryParseDayKey(key);
        if (!date || !seen.insert(key).second) continue;
        DayRecord record = DayRecord::fromStoredValue(storedDayValue(store, key));
        bool noted = std::any_of(std::begin(kNotedFields), std::end(kNotedFields),
                                 [&](DayField f) { return !record.field(f).empty(); });
        if (noted) days.push_back({*date, std::move(record)});
    }
    std::stable_sort(days.begin(), days.end(),
                     [](const NotedDay& a, const NotedDay& b) { return order(a.date) < order(b.date); });
    return days;
}

std::string csvField(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string csvRow(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) row += ',';
        row += csvField(fields[i]);
    }
    return row + "\r\n";
}

std::string isoDate(const DayKeyNumbers& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string notesCsv(const std::vector<NotedDay>& days, const CsvTexts& texts) {
    std::string csv = csvRow({texts.header.begin(), texts.header.end()});
    for (const NotedDay& day : days) {
        std::vector<std::string> fields{isoDate(day.date)};
        for (DayField f : kNotedFields) {
            const std::string& value = day.record.field(f);
            if (f == DayField::Intercourse)
                fields.push_back(value == kIntercourseYes ? texts.yes : value == kIntercourseNo ? texts.no : "");
            else
                fields.push_back(value);
        }
        csv += csvRow(fields);
    }
    return csv;
}

}  // namespace nm
