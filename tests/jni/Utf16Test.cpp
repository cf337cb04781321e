#include "platform/jni/Utf16.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

TEST(Utf16FromUtf8, ConvertsWellFormedTextAndReplacesEachIllFormedPiece) {
    const std::vector<Case> cases = {
        {"empty", "", u""},
        {"ascii", "abc|,", u"abc|,"},
        {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"Vietnamese", "Tuần ằ ẵ ệ ỗ ợ ự ỵ", u"Tuần ằ ẵ ệ ỗ ợ ự ỵ"},
        {"emoji to a surrogate pair", "🤰🏽", u"\U0001F930\U0001F3FD"},
        {"edges of each length", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         u"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF"},
        {"stray continuation", "a\x80z", u"a\uFFFDz"},
        {"bytes that never start a character", "\xc0\xc1\xf5\xff", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong two-byte slash", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated at the end", "ok\xe1\xbb", u"ok\uFFFD"},
        {"truncated, then a character", "\xf0\x9f\xa4" "A", u"\uFFFDA"},
        {"truncated, then a new lead", "\xe1\xbb\xe1\xbb\x87", u"\uFFFD\u1EC7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nm::utf16FromUtf8(c.utf8), c.utf16);
    }
}

}  // namespace
