// The monthly series of the chart screen: which day values count, the
// order of the months, and the running halving within a month.
#include "model/ChartSeries.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "InMemoryStore.h"
#include "model/Settings.h"

namespace nm {
namespace {

using Strings = std::vector<std::string>;

// A day value with the given temperature and weight fields.
std::string dayValue(const char* temperature, const char* weight) {
    return std::string("false|||") + temperature + "|" + weight + "||||";
}

struct SeriesCase {
    const char* name;
    const char* index;
    std::vector<std::pair<const char*, std::string>> values;  // day key, stored value
    Strings temperature, weight;
};

class ChartSeriesFromStore : public InMemoryStoreTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(ChartSeriesFromStore, FoldsTheListedDaysIntoOneEntryPerMonth) {
    const SeriesCase& c = GetParam();
    if (c.index) {
        ASSERT_TRUE(store().setString(keys::kListNote, c.index));
    }
    for (const auto& [key, value] : c.values) ASSERT_TRUE(store().setString(key, value));
    ChartSeries series = getAllData(store());
    EXPECT_EQ(series.temperature, c.temperature);
    EXPECT_EQ(series.weight, c.weight);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartSeriesFromStore,
    ::testing::Values(
        SeriesCase{"NoIndex", nullptr, {{"14-3-2016", dayValue("36.60", "60.00")}}, {}, {}},
        SeriesCase{"OneTemperatureNoWeight", "14-3-2016,", {{"14-3-2016", dayValue("36.60", "")}},
                   {"36.60|3-2016"}, {}},
        // (36 + 37) / 2 = 36.5, then (36.5 + 38) / 2: not the mean, 37.
        SeriesCase{"ThreeDaysOfOneMonthHalveInStoredOrder",
                   "1-3-2016,2-3-2016,3-3-2016,",
                   {{"1-3-2016", dayValue("36.00", "")},
                    {"2-3-2016", dayValue("37.00", "")},
                    {"3-3-2016", dayValue("38.00", "")}},
                   {"37.25|3-2016"}, {}},
        SeriesCase{"TheStoredOrderWithinAMonthDecides",
                   "3-3-2016,2-3-2016,1-3-2016,",
                   {{"1-3-2016", dayValue("36.00", "")},
                    {"2-3-2016", dayValue("37.00", "")},
                    {"3-3-2016", dayValue("38.00", "")}},
                   {"36.75|3-2016"}, {}},
        SeriesCase{"DecemberComesBeforeTheJanuaryAfterIt", "5-1-2016,20-12-2015,",
                   {{"5-1-2016", dayValue("36.80", "55.00")}, {"20-12-2015", dayValue("36.40", "54.50")}},
                   {"36.40|12-2015", "36.80|1-2016"}, {"54.50|12-2015", "55.00|1-2016"}},
        SeriesCase{"DaysOfOneMonthFallTogetherWhateverTheirOrder", "28-3-2016,2-3-2016,",
                   {{"28-3-2016", dayValue("37.00", "")}, {"2-3-2016", dayValue("36.00", "")}},
                   {"36.50|3-2016"}, {}},
        SeriesCase{"AKeyListedTwiceCountsTwice", "1-3-2016,2-3-2016,1-3-2016,",
                   {{"1-3-2016", dayValue("36.00", "")}, {"2-3-2016", dayValue("38.00", "")}},
                   {"36.50|3-2016"}, {}},
        SeriesCase{"ZeroIsAValueAndPullsTheMonthDown", "1-3-2016,2-3-2016,",
                   {{"1-3-2016", dayValue("36.60", "")}, {"2-3-2016", dayValue("0.00", "")}},
                   {"18.30|3-2016"}, {}},
        SeriesCase{"ARecordWithFewerThanFiveFieldsIsSkipped", "1-3-2016,2-3-2016,3-3-2016,",
                   {{"1-3-2016", "false|||36.00|"},  // four fields
                    {"2-3-2016", "false|||37.00|61.00|"},
                    {"3-3-2016", "||||"}},
                   {"37.00|3-2016"}, {"61.00|3-2016"}},
        SeriesCase{"AListedDayWithoutAValueIsSkipped", "1-3-2016,2-3-2016,",
                   {{"2-3-2016", dayValue("", "58.00")}}, {}, {"58.00|3-2016"}},
        // Month and year are copied as written; the ordering reads them as
        // numbers, so "03" sorts with 3 but stays a month of its own.
        SeriesCase{"LabelsKeepTheKeysOwnText", "1-03-2016,2-4-2016,",
                   {{"1-03-2016", dayValue("36.10", "")}, {"2-4-2016", dayValue("36.20", "")}},
                   {"36.10|03-2016", "36.20|4-2016"}, {}},
        SeriesCase{"TextThatIsNoNumberReadsAsZero", "1-3-2016,",
                   {{"1-3-2016", dayValue("abc", "")}}, {"0.00|3-2016"}, {}},
        // A restored backup may carry a sign: the value stays whole.
        SeriesCase{"ANegativeValueKeepsItsSign", "1-3-2016,",
                   {{"1-3-2016", dayValue("-2.50", "")}}, {"-2.50|3-2016"}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ChartSeries, RawEntriesNameTheValueAndItsDayInStoredOrder) {
    auto store = KeyValueStore::openInMemory();
    ASSERT_TRUE(store->setString(keys::kListNote, "20-4-2016,14-3-2016,"));
    ASSERT_TRUE(store->setString("20-4-2016", dayValue("36.90", "")));
    ASSERT_TRUE(store->setString("14-3-2016", dayValue("36.60", "60.20")));
    RawChartSeries raw = readRawEntries(*store);
    ASSERT_EQ(raw.temperature.size(), 2u);
    EXPECT_EQ(raw.temperature[0].text(), "36.90-20-4-2016");
    EXPECT_EQ(raw.temperature[1].text(), "36.60-14-3-2016");
    ASSERT_EQ(raw.weight.size(), 1u);
    EXPECT_EQ(raw.weight[0].text(), "60.20-14-3-2016");
}

TEST(ChartSeries, OrderingByMonthIsStableAndIgnoresTheDay) {
    std::vector<RawChartEntry> entries = {
        {"a", "30-3-2016"}, {"b", "1-2-2016"}, {"c", "2-3-2016"}, {"d", "9-1-2017"}, {"e", "15-3-2016"}};
    Strings order;
    for (const auto& e : orderByMonth(entries)) order.push_back(e.value);
    EXPECT_EQ(order, (Strings{"b", "a", "c", "e", "d"}));
}

TEST(ChartSeries, TheMonthsValueIsKeptInSinglePrecision) {
    // In double precision these would print 36.66 and 36.66: the single
    // precision value lies on the other side of the rounding.
    EXPECT_EQ(foldByMonth({{"36.665", "1-3-2016"}}), (Strings{"36.67|3-2016"}));
    EXPECT_EQ(foldByMonth({{"36.60", "1-3-2016"}, {"36.71", "2-3-2016"}}), (Strings{"36.65|3-2016"}));
    // Past the single precision range a value is held at its largest.
    EXPECT_EQ(foldByMonth({{"1e300", "1-3-2016"}}).front().substr(0, 9), "340282346");
}

TEST(ChartSeries, DecimalsAreReadAsTheCLibraryReadsThem) {
    const std::pair<const char*, double> cases[] = {
        {"36.60", 36.6}, {"  36.6kg", 36.6}, {"+1.5", 1.5}, {"-1.5", -1.5}, {".5", 0.5}, {"1e2", 100},
        {"", 0},         {"abc", 0},         {"nan", 0},    {"inf", 0},    {"1e400", 0}, {"36,60", 36},
    };
    for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(readLeadingDecimal(text), value) << text;
}

}  // namespace
}  // namespace nm
