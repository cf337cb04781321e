#pragma once
// ChartSeries: the monthly temperature and weight series that the chart
// screen draws, taken from the day records.
//
// Three steps, each its own function so that each can be checked alone:
// 1. readRawEntries: every listed day (DayIndex.h, in stored order, repeats
//    included) whose value has at least five fields gives one raw entry per
//    non-empty temperature or weight field: the field text and the day key,
//    written "36.60-14-3-2016". A key without a value, or with fewer fields,
//    gives nothing; "0.00" is a value like any other.
// 2. orderByMonth: a stable sort by (year, month), both read as leading
//    integers from the day key; the day of the month plays no part, and
//    entries of one month keep their stored order.
// 3. foldByMonth: one series entry per run of entries with the same month
//    and year texts. The value starts as the first entry's and each later one
//    halves the distance to it, m = (m + v) / 2 in double precision, kept in
//    single precision: x1, x2, x3 give ((x1 + x2) / 2 + x3) / 2, not their
//    mean, so the later days of a month weigh more than the first. The entry
//    is the value printed "%.2f", '|', then the month and year texts of the
//    key joined by '-' ("37.25|3-2016", never "03-2016").
//
//   ChartSeries series = getAllData(store);
//   chart->setData(series.weight);
//
// Pure functions over a store read; UI thread, like the store.
#include <string>
#include <string_view>
#include <vector>

namespace nm {

class KeyValueStore;

// One value of one day: the field text as stored and the day key it is
// listed under.
struct RawChartEntry {
    std::string value;
    std::string dayKey;
    // "value-dayKey", the form the entry is known by.
    std::string text() const { return value + "-" + dayKey; }
    bool operator==(const RawChartEntry&) const = default;
};

struct RawChartSeries {
    std::vector<RawChartEntry> temperature;
    std::vector<RawChartEntry> weight;
};

// Series entries, "value|month-year", oldest month first.
struct ChartSeries {
    std::vector<std::string> temperature;
    std::vector<std::string> weight;
};

// The store read once per listed day; both lists empty without an index.
RawChartSeries readRawEntries(const KeyValueStore& store);
// Stable by (year, month) of the day key.
std::vector<RawChartEntry> orderByMonth(std::vector<RawChartEntry> entries);
// One series entry per month of entries already ordered by month.
std::vector<std::string> foldByMonth(const std::vector<RawChartEntry>& ordered);
// All three steps for both series.
ChartSeries getAllData(const KeyValueStore& store);

// The decimal number at the start of a text, as the C library's strtod reads
// it in the C locale (leading white space, a sign, digits, a fraction, an
// exponent), whatever the process's locale: "36.60" 36.6, "-1.5kg" -1.5.
// Text that does not start with a number, and a number outside the double
// range or spelled "inf" or "nan", read as 0.
double readLeadingDecimal(std::string_view text);

}  // namespace nm
