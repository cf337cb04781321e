// Where a wrapped label's text ends: the place an edit box draws its caret.
#include <gtest/gtest.h>

#include "Support.h"
#include "toolkit/Label.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

std::shared_ptr<Label> wrapped(Runtime& runtime, const std::string& text) {
    auto l = Label::createWithTTF(runtime, text, "UVNCatBienNhe_R.ttf", 40);
    l->setMaxLineWidth(400);
    return l;
}

TEST(LabelLastLine, EndsWhereTheLastLineEndsNotAtTheWidestLine) {
    TestDriver drive(1080, 2340);  // a pixel scale above 1
    tktest::useShippedAssets(drive.runtime());

    auto l = wrapped(drive.runtime(), "một hai ba bốn năm sáu bảy tám chín mười x");
    ASSERT_GE(l->lineCount(), 2);
    float width = l->getContentSize().width;
    // The last line holds only "x" (or little more): it ends far left of the widest line.
    EXPECT_GT(l->lastLineEnd(), 0);
    EXPECT_LT(l->lastLineEnd(), width * 0.6f);

    auto longer = wrapped(drive.runtime(), "một hai ba bốn năm sáu bảy tám chín mười xxxx");
    EXPECT_EQ(longer->lineCount(), l->lineCount());
    EXPECT_GT(longer->lastLineEnd(), l->lastLineEnd() + 20);

    // A blank typed at the end moves the end on although it leaves no ink.
    auto blank = wrapped(drive.runtime(), "một hai ba bốn năm sáu bảy tám chín mười x ");
    EXPECT_GT(blank->lastLineEnd(), l->lastLineEnd() + 5);
}

TEST(LabelLastLine, OneLineEndsAtItsWidth) {
    TestDriver drive(960, 640);
    tktest::useShippedAssets(drive.runtime());
    auto l = Label::createWithTTF(drive.runtime(), "Tuần thứ 12", "UVNCatBienNhe_R.ttf", 40);
    EXPECT_FLOAT_EQ(l->lastLineEnd(), l->getContentSize().width);
    l->setString("");
    EXPECT_EQ(l->lastLineEnd(), 0);
}

TEST(LabelLastLine, EmptyLinesAreLinesToo) {
    TestDriver drive(1080, 2340);
    tktest::useShippedAssets(drive.runtime());
    auto one = Label::createWithTTF(drive.runtime(), "a", "UVNCatBienNhe_R.ttf", 40);
    float line = one->getContentSize().height;
    struct Case { const char* text; int lines; };
    for (Case c : {Case{"a\n", 2}, Case{"a\n\nb", 3}, Case{"\na", 2}, Case{"a\n\n", 3}}) {
        auto l = Label::createWithTTF(drive.runtime(), c.text, "UVNCatBienNhe_R.ttf", 40);
        EXPECT_EQ(l->lineCount(), c.lines) << c.text;
        EXPECT_NEAR(l->getContentSize().height, c.lines * line, line * 0.2f) << c.text;
    }
    auto typedOn = Label::createWithTTF(drive.runtime(), "a\n", "UVNCatBienNhe_R.ttf", 40);
    EXPECT_EQ(typedOn->lastLineEnd(), 0) << "a caret after a line break starts the next line";
}

}  // namespace
