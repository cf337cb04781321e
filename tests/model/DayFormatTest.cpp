// The day value, number and index rules that the app, the HTTP layer and the
// service all read and write through.
#include "model/DayFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nm {
namespace {

std::string repeated(const char* character, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += character;
    return text;
}

TEST(DayFormat, AValueIsEightBarClosedFieldsWhateverItWasMadeFrom) {
    EXPECT_EQ(dayValueOf(std::vector<std::string>{}), "||||||||");
    EXPECT_EQ(dayValueOf(std::vector<std::string>{"true", "cramps"}), "true|cramps|||||||");
    EXPECT_EQ(dayValueOf(std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "extra"}), "a|b|c|d|e|f|g|h|");
    auto views = dayFieldViewsOf("true|a|");
    EXPECT_EQ(views[0], "true");
    EXPECT_EQ(views[1], "a");
    EXPECT_EQ(views[7], "");
    EXPECT_EQ(dayFieldsOf("|||"), (std::vector<std::string>{"", "", ""}));
}

TEST(DayFormat, OnlyAWholeValueOfFieldsTheNoteScreenWritesIsADayValue) {
    const std::pair<std::string, bool> cases[] = {
        {"||||||||", true},
        {"true|cramps|vui|36.60|58.25|B6|ghi chú|4|", true},
        {"false|||-1.50||||0|", true},
        {"|" + repeated("\xF0\x9F\x98\x8A", 2000) + "|||||||", true},  // the longest emoji note
        {"|" + repeated("a", 2001) + "|||||||", false},               // one character too many
        {"|||||||", false},                                            // seven fields
        {"|||||||||", false},                                          // nine
        {"||||||||x", false},                                          // something after the last '|'
        {"", false},
        {"yes|||||||", false},
        {"|||36,6|||||", false},
        {"|||.5|||||", false},
        {"|||36.|||||", false},
        {"|||||||5|", false},
        {"|\xC3|||||||", false},
    };
    for (const auto& [value, whole] : cases) EXPECT_EQ(isDayValue(value), whole) << value.substr(0, 40);
}

TEST(DayFormat, ATypedNumberIsANumberInItsRangeWithAPointOrAComma) {
    struct Case {
        const char* typed;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"36.6", 36.6}, {"36,6", 36.6}, {" 37 ", 37}, {"34", 34}, {"43", 43}, {".5e1", std::nullopt},
        {"33.99", std::nullopt}, {"43.01", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"36.6.6", std::nullopt}, {"-36", std::nullopt}, {"3 6", std::nullopt}, {"36,", 36}, {",", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readTypedNumber(c.typed, 34, 43), c.value) << c.typed;
    EXPECT_EQ(numberFieldText(36.6), "36.60");
    EXPECT_TRUE(isNumberFieldText(numberFieldText(300)));
}

TEST(DayFormat, AStrictIndexListsOnlyDayKeysEachClosedByAComma) {
    EXPECT_EQ(strictIndexKeys(""), std::vector<std::string>{});
    EXPECT_EQ(strictIndexKeys("5-3-2016,5-3-2016,29-2-2016,"),
              (std::vector<std::string>{"5-3-2016", "5-3-2016", "29-2-2016"}));
    for (const char* index : {"5-3-2016", "5-3-2016,,", "appPass,", "05-3-2016,", "29-2-2015,", "1-1-10000,"})
        EXPECT_FALSE(strictIndexKeys(index)) << index;
    EXPECT_FALSE(strictIndexKeys("1-1-2016,2-1-2016,", 1));  // too many
}

TEST(DayFormat, TheKeysABackupSendsAreTheIndexsDistinctDayKeysInOrder) {
    EXPECT_EQ(sendableDayKeys("6-3-2016,appPass,5-3-2016,kUId,6-3-2016,05-03-2016,,language"),
              (std::vector<std::string>{"6-3-2016", "5-3-2016"}));
    EXPECT_EQ(indexTextOf({"6-3-2016", "5-3-2016"}), "6-3-2016,5-3-2016,");
}

}  // namespace
}  // namespace nm
