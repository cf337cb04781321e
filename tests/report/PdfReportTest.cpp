#include "report/PdfReport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace nm {
namespace {

const ReportFonts kFonts{NM_ASSETS_DIR "/fonts/UVNCatBienNhe_R.ttf", NM_ASSETS_DIR "/fonts/UTMTimesBold.ttf"};

// What poppler reads back from a PDF file.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

class PdfReport : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("nm-pdf-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(PdfReport, LongTextWrapsOntoNewPagesAndReadsBackWordForWordWithVietnameseLetters) {
    ReportDocument doc;
    doc.pdfTitle = "Ghi chép";
    doc.blocks.push_back(ReportBlock::title("Ghi chép thai kỳ"));
    std::string paragraph;
    for (int i = 0; i < 40; ++i) paragraph += "Đau lưng nhẹ, buồn nôn và mệt mỏi buổi sáng ";
    for (int i = 0; i < 12; ++i) doc.blocks.push_back(ReportBlock::paragraph(paragraph));
    doc.blocks.push_back(ReportBlock::chart("Cân nặng", {{1, 61.2, "1/12"}, {8, 61.8, "8/12"}, {15, 62.1, "15/12"}}));
    doc.blocks.push_back(ReportBlock::paragraph("line one\nline two"));
    const std::string file = (dir / "r.pdf").string();
    ASSERT_TRUE(writePdfReport(doc, file, kFonts));

    std::string info = run("pdfinfo '" + file + "'");
    EXPECT_NE(info.find("Title:           Ghi chép"), std::string::npos) << info;
    EXPECT_EQ(info.find("Pages:           1\n"), std::string::npos) << "did not paginate: " << info;
    // Joined back into one line of words, the text is what was written.
    std::string text = run("pdftotext -enc UTF-8 '" + file + "' - | tr -s ' \\n\\f' ' '");
    EXPECT_NE(text.find("Ghi chép thai kỳ"), std::string::npos);
    EXPECT_NE(text.find("Đau lưng nhẹ, buồn nôn và mệt mỏi buổi sáng Đau lưng nhẹ"), std::string::npos);
    EXPECT_NE(text.find("Cân nặng"), std::string::npos);
    EXPECT_NE(text.find("line one line two"), std::string::npos);
}

TEST_F(PdfReport, AMissingFontFailsInOneLineAndWritesNothing) {
    ReportDocument doc;
    doc.blocks.push_back(ReportBlock::paragraph("x"));
    const std::string file = (dir / "r.pdf").string();
    Status written = writePdfReport(doc, file, {"/nonexistent/font.ttf", kFonts.bold});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "cannot load the font /nonexistent/font.ttf");
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace nm
