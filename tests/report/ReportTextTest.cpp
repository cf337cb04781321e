#include "report/ReportText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace nm {
namespace {

void expectSame(const ReportDocument& a, const ReportDocument& b) {
    EXPECT_EQ(a.pdfTitle, b.pdfTitle);
    ASSERT_EQ(a.blocks.size(), b.blocks.size());
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(a.blocks[i].kind, b.blocks[i].kind);
        EXPECT_EQ(a.blocks[i].text, b.blocks[i].text);
        ASSERT_EQ(a.blocks[i].points.size(), b.blocks[i].points.size());
        for (std::size_t j = 0; j < a.blocks[i].points.size(); ++j) {
            EXPECT_EQ(a.blocks[i].points[j].x, b.blocks[i].points[j].x);
            EXPECT_EQ(a.blocks[i].points[j].value, b.blocks[i].points[j].value);
            EXPECT_EQ(a.blocks[i].points[j].label, b.blocks[i].points[j].label);
        }
    }
}

TEST(ReportText, EveryKindOfBlockAndEveryAwkwardTextComesBackAsItWas) {
    struct Case {
        const char* what;
        ReportDocument doc;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"every kind",
         {"Ghi chép thai kỳ cho nữ hộ sinh",
          {ReportBlock::title("Ghi chép thai kỳ"), ReportBlock::heading("Ngày"), ReportBlock::subheading("Tuần 24"),
           ReportBlock::paragraph("Dự sinh: 5 tháng 3, 2027"),
           ReportBlock::chart("Cân nặng", {{20500, 61.2, "12/2/2026"}, {20507.5, 61.85, "19/2/2026"}})}}},
        {"line breaks, tabs and backslashes inside texts",
         {"a\tb",
          {ReportBlock::paragraph("one\ntwo\r\nthree\tfour \\n not a break \\"),
           ReportBlock::chart("c\\", {{1, 2, "x\ny\tz\\"}})}}},
        {"empty texts and a chart without points",
         {"", {ReportBlock::paragraph(""), ReportBlock::chart("", {}), ReportBlock::heading("")}}},
        {"numbers that print long",
         {"n", {ReportBlock::chart("t", {{1.0 / 3, 36.6, ""}, {-0.1, 1e-300, "-"}, {1e15 + 0.5, 123456.789, ""}})}}},
        {"a point label that looks like a kind", {"k", {ReportBlock::chart("point", {{1, 1, "title\tx"}})}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = reportText(c.doc);
        auto back = parseReportText(text);
        ASSERT_TRUE(back) << back.error() << "\n" << text;
        expectSame(*back, c.doc);
    }
}

TEST(ReportText, ATextThatIsNotAReportFailsNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "report line 1: not a Nine Moons report"},
        {"%PDF-1.5\n", "report line 1: not a Nine Moons report"},
        {"ninemoons-report 2\n", "report line 1: not a Nine Moons report"},
        {"ninemoons-report 1\npdfTitle\tx\nbanner\thello\n", "report line 3: an unknown kind of block"},
        {"ninemoons-report 1\ntext\ta\tb\n", "report line 2: a block is one text"},
        {"ninemoons-report 1\ntext\n", "report line 2: a block is one text"},
        {"ninemoons-report 1\ntext\tends in \\\n", "report line 2: a block is one text"},
        {"ninemoons-report 1\ntext\t\\x\n", "report line 2: a block is one text"},
        {"ninemoons-report 1\npoint\t1\t2\tx\n", "report line 2: a point outside a chart"},
        {"ninemoons-report 1\ntext\ta\npoint\t1\t2\tx\n", "report line 3: a point outside a chart"},
        {"ninemoons-report 1\nchart\tc\npoint\t1\tabc\tx\n", "report line 3: a point is two numbers and a label"},
        {"ninemoons-report 1\nchart\tc\npoint\t1\t2\n", "report line 3: a point is two numbers and a label"},
        {"ninemoons-report 1\nchart\tc\npoint\t1\tnan\tx\n", "report line 3: a point is two numbers and a label"},
        {"ninemoons-report 1\nchart\tc\npoint\t1e999\t2\tx\n", "report line 3: a point is two numbers and a label"},
        {"ninemoons-report 1\nchart\tc\npoint\t\t2\tx\n", "report line 3: a point is two numbers and a label"},
        {"ninemoons-report 1\ntitle\tt\npdfTitle\tlate\n", "report line 3: the file's title comes once, first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parseReportText(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error(), c.error);
    }
}

}  // namespace
}  // namespace nm
