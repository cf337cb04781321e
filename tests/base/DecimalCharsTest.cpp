#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/DecimalChars.h"

namespace {

// The browser build's stand-ins read and write as the standard functions do,
// for what the app feeds them: chart values and typed numbers.
TEST(DecimalChars, TheStandInReadsWhatFromCharsReadsAndStopsWhereItStops) {
    const char* inputs[] = {"36.6", "0", "-2.5", ".5", "5.", "007.250", "1e3", "1e", "1e+", "2E-2x", "abc", "",
                            "-", ".", " 1", "+1", "0x1A", "1.5|12-2026", "inf", "-inf", "nan", "1e400", "-1e400",
                            "12,5", "123456789012345678901234567890"};
    for (bool fixed : {false, true}) {
        for (const char* in : inputs) {
            const char* end = in + std::strlen(in);
            double expected = -7, got = -7;
            auto want = std::from_chars(in, end, expected, fixed ? std::chars_format::fixed : std::chars_format::general);
            auto have = nm::portable::decimalFromChars(in, end, got, fixed);
            EXPECT_EQ(have.ec, want.ec) << in << (fixed ? " (fixed)" : "");
            EXPECT_EQ(have.ptr - in, want.ptr - in) << in << (fixed ? " (fixed)" : "");
            if (want.ec == std::errc() && !std::isnan(expected)) {
                EXPECT_EQ(got, expected) << in;
            } else if (want.ec != std::errc()) {
                EXPECT_EQ(got, -7) << in << ": a failed read leaves the value";
            }
        }
    }
}

TEST(DecimalChars, TheStandInWritesWhatToCharsWritesWithTwoDecimals) {
    for (double v : {0.0, 36.6, -2.5, 0.005, 0.015, 1e6, 3.14159, -0.0, 123456.789, 1e20}) {
        char want[64], have[64];
        auto w = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, 2);
        auto h = nm::portable::decimalToChars(have, have + sizeof have, v, 2);
        EXPECT_EQ(std::string(have, h.ptr), std::string(want, w.ptr)) << v;
    }
    char room[16];
    volatile int four = 4;  // a bound the compiler does not see through
    EXPECT_EQ(nm::portable::decimalToChars(room, room + four, 1234.5, 2).ec, std::errc::value_too_large);
}

}  // namespace
