// Where lines break: at blanks that let a line fit, at line feeds, inside a
// word only when it is wider than the line, never between a letter and its
// accent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Support.h"
#include "testdriver/TestDriver.h"
#include "toolkit/TextLayout.h"

using namespace tk;

namespace {

std::vector<std::string> linesOf(TTF_Font* font, const std::string& text, int width) {
    std::vector<std::string> out;
    for (const TextLine& l : wrapText(font, text, width)) out.push_back(text.substr(l.begin, l.end - l.begin));
    return out;
}

TEST(TextLayout, BreaksWhereAReaderExpects) {
    TestDriver drive(960, 640);
    tktest::useShippedAssets(drive.runtime());
    TTF_Font* font = drive.runtime().fonts().get("UVNCatBienNhe_R.ttf", 40);
    ASSERT_TRUE(font);
    const int word = textAdvance(font, "mmmm");  // about one word of the cases below
    using L = std::vector<std::string>;
    struct Case { const char* name; std::string text; int width; L lines; };
    const Case cases[] = {
        {"fitsOnOneLine", "mmmm mmmm", 3 * word, {"mmmm mmmm"}},
        {"breaksAtTheLastBlankThatFits", "mmmm mmmm mmmm", word * 2 + word / 2, {"mmmm mmmm", "mmmm"}},
        {"dropsTheBlanksItBreaksAt", "mmmm    mmmm", word + word / 2, {"mmmm", "mmmm"}},
        {"keepsLineFeedsAndEmptyLines", "ab\n\ncd", 0, {"ab", "", "cd"}},
        {"breaksAWordWiderThanTheLine", "mmmmmmmm", word, {"mmmm", "mmmm"}},
        {"keepsBlanksThatEndTheText", "mmmm mmmm   ", word * 2 + word / 2, {"mmmm mmmm   "}},
        {"emptyTextIsOneEmptyLine", "", word, {""}},
        {"neverPartsALetterFromItsAccent", "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81",
         textAdvance(font, "e\xCC\x81" "e\xCC\x81") + 1, {"e\xCC\x81" "e\xCC\x81", "e\xCC\x81" "e\xCC\x81"}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(font, c.text, c.width), c.lines) << c.name;
}

}  // namespace
