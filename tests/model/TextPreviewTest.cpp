// The short preview of a note on its row: whole words and a closing "…".
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "base/Utf8.h"
#include "model/TextRules.h"

namespace nm {
namespace {

TEST(TextPreview, ACutTextEndsWithAnEllipsisAfterItsLastWholeWord) {
    const std::tuple<std::string, int, std::string> cases[] = {
        {"short note", 25, "short note"},                            // fits: unchanged
        {"exactly ten", 11, "exactly ten"},
        {"tired after the long walk today", 25, "tired after the long walk…"},
        {"Hôm nay mẹ mệt, bé đạp nhiều lắm", 25, "Hôm nay mẹ mệt, bé…"},
        {"Hôm nay mẹ mệt, bé đạp nhiều lắm", 22, "Hôm nay mẹ mệt…"},  // the comma before the cut goes
        {"cramps;  headache and nausea", 10, "cramps…"},
        // One long word: cut at a character boundary, never inside one.
        {"supercalifragilistic", 10, "supercalif…"},
        {"mệtmỏimệtmỏi", 8, "mệtm…"},
        // A boundary that would keep less than half is not used.
        {"a verylongwordindeed", 12, "a verylongwo…"},
        // A second line is not shown, but said to be there.
        {"first line\nsecond line", 25, "first line…"},
        {"only line\n", 25, "only line"},
        {"anything", 0, "…"},
    };
    for (const auto& [in, n, out] : cases) {
        std::string shown = previewStr(in, n);
        EXPECT_EQ(shown, out) << in << ' ' << n;
        EXPECT_TRUE(isValidUtf8(shown)) << in;
    }
}

}  // namespace
}  // namespace nm
