#include "model/ChartSeries.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "base/DecimalChars.h"
#include "model/DayFormat.h"
#include "model/DayIndex.h"
#include "model/DayKey.h"
#include "model/DayRecord.h"
#include "model/Pieces.h"

namespace nm {
namespace {

// A record this short has no weight field; it is left out whole,
// temperature and all.
constexpr std::size_t kFewestFields = 5;

// The month and year pieces of a day key as they are written ("3", "2016");
// a missing piece is "".
struct MonthText {
    std::string_view month, year;
    bool operator==(const MonthText&) const = default;
};

MonthText monthTextOf(std::string_view dayKey) {
    MonthText text;
    int piece = 0;
    forEachPiece(dayKey, '-', [&](std::string_view p) {
        if (piece == 1) text.month = p;
        if (piece == 2) text.year = p;
        return ++piece < 3;
    });
    return text;
}

float narrowed(double value) { return float(std::clamp(value, double(-FLT_MAX), double(FLT_MAX))); }

std::string seriesEntry(float value, MonthText month) {
    char number[64];
    auto written = decimalToChars(number, number + sizeof number, double(value), 2);
    std::string entry(number, written.ptr);
    entry += '|';
    entry.append(month.month).append(1, '-').append(month.year);
    return entry;
}

}  // namespace

double readLeadingDecimal(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at < text.size() && text[at] == '+') ++at;
    double value = 0;
    auto [end, error] = decimalFromChars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

RawChartSeries readRawEntries(const KeyValueStore& store) {
    RawChartSeries raw;
    for (const std::string& key : DayIndex::load(store).keys()) {
        std::vector<std::string> fields = dayFieldsOf(storedDayValue(store, key));
        if (fields.size() < kFewestFields) continue;
        const std::string& temperature = fields[int(DayField::Temperature)];
        const std::string& weight = fields[int(DayField::Weight)];
        if (!temperature.empty()) raw.temperature.push_back({temperature, key});
        if (!weight.empty()) raw.weight.push_back({weight, key});
    }
    return raw;
}

std::vector<RawChartEntry> orderByMonth(std::vector<RawChartEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const RawChartEntry& a, const RawChartEntry& b) {
        DayKeyNumbers x = readDayKey(a.dayKey).numbers, y = readDayKey(b.dayKey).numbers;
        return x.year != y.year ? x.year < y.year : x.month < y.month;
    });
    return entries;
}

std::vector<std::string> foldByMonth(const std::vector<RawChartEntry>& ordered) {
    std::vector<std::string> series;
    std::size_t i = 0;
    while (i < ordered.size()) {
        const MonthText month = monthTextOf(ordered[i].dayKey);
        float value = narrowed(readLeadingDecimal(ordered[i].value));
        for (++i; i < ordered.size() && monthTextOf(ordered[i].dayKey) == month; ++i)
            value = narrowed((double(value) + readLeadingDecimal(ordered[i].value)) / 2);
        series.push_back(seriesEntry(value, month));
    }
    return series;
}

ChartSeries getAllData(const KeyValueStore& store) {
    RawChartSeries raw = readRawEntries(store);
    return {foldByMonth(orderByMonth(std::move(raw.temperature))), foldByMonth(orderByMonth(std::move(raw.weight)))};
}

}  // namespace nm
