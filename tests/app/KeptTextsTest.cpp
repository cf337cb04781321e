// The texts of a first screen kept in one file: a start that finds them
// draws the very frame a start that rasterises them draws, with the same
// sizes and lines, and opens no font; a kept file in any doubt (a byte
// changed, cut short or grown, not a plain file) is not used, and the texts
// are rasterised and drawn right; a font replaced under its name is not
// drawn from the texts kept for the old one.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/TextRasterFile.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Support.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

namespace fs = std::filesystem;

struct Drawn {
    std::vector<Uint8> frame;
    std::vector<std::string> shapes;  // each label's size, lines and last line's end
    std::size_t fontsOpened = 0;
    std::size_t kept = 0;  // entries the file held when it was read
};

// Texts of every kind a screen has: one line, wrapped and aligned, stacked
// marks, a line feed at the end, an empty one.
Drawn drawTexts(const std::string& assets, const std::string& keptFile, const std::string& font = "Thonburi.ttf") {
    TestDriver drive(540, 1170);
    drive.runtime().resources().setRoots({assets});
    drive.runtime().resources().setSearchPaths({"fonts"});
    auto file = std::make_unique<nm::TextRasterFile>(keptFile);
    nm::TextRasterFile* texts = file.get();
    Drawn d;
    d.kept = texts->keptCount();
    drive.runtime().textRasters().install(std::move(file));
    auto scene = Scene::create();
    struct Text {
        const char* text;
        float size, wrap;
        TextAlign align;
    };
    const Text cases[] = {
        {"Week 12 of your pregnancy", 30, 0, TextAlign::Left},
        {"A longer note that wraps over several lines at this width, centred", 24, 300, TextAlign::Center},
        {"Mẹ bầu ăn gì: ằ ẵ ệ ỗ ợ ự ỵ", 28, 0, TextAlign::Left},
        {"right\naligned\n", 22, 400, TextAlign::Right},
        {"", 20, 0, TextAlign::Left},
    };
    float y = 600;
    std::vector<std::shared_ptr<Label>> labels;
    for (const Text& t : cases) {
        auto label = Label::createWithTTF(drive.runtime(), t.text, font, t.size, t.wrap, t.align);
        label->setPosition(480, y);
        label->setColor({200, 40, 90});
        y -= 110;
        scene->addChild(label);
        labels.push_back(label);
    }
    drive.run(scene);
    drive.frame();
    texts->flush();
    for (const auto& l : labels) {
        Size s = l->getContentSize();
        d.shapes.push_back(std::to_string(s.width) + "x" + std::to_string(s.height) + " " +
                           std::to_string(l->lineCount()) + " " + std::to_string(l->lastLineEnd()));
    }
    d.fontsOpened = drive.runtime().fonts().opened();
    d.frame = tktest::frameBytes(drive.director());
    return d;
}

TEST(KeptTexts, AStartThatFindsItsTextsDrawsTheSameFrameWithoutOpeningAFont) {
    tktest::TempDir dir;
    std::string kept = dir.file("kept/texts.kept");
    Drawn first = drawTexts(NM_ASSETS_DIR, kept);
    ASSERT_TRUE(fs::is_regular_file(kept));
    EXPECT_EQ(first.kept, 0u);
    EXPECT_GT(first.fontsOpened, 0u);
    auto written = fs::last_write_time(kept);

    Drawn second = drawTexts(NM_ASSETS_DIR, kept);
    EXPECT_EQ(second.kept, 4u);  // the empty text is no raster
    EXPECT_EQ(second.fontsOpened, 0u);
    EXPECT_EQ(second.shapes, first.shapes);
    ASSERT_FALSE(first.frame.empty());
    EXPECT_TRUE(second.frame == first.frame);
    // Nothing new: the file is left as it was.
    EXPECT_EQ(fs::last_write_time(kept), written);
}

TEST(KeptTexts, AFontReplacedUnderItsNameIsRasterisedAgain) {
    tktest::TempDir dir;
    fs::create_directories(dir.path / "assets/fonts");
    std::string font = (dir.path / "assets/fonts/Body.ttf").string();
    fs::copy_file(fs::path(NM_ASSETS_DIR) / "fonts/Thonburi.ttf", font);
    std::string kept = dir.file("texts.kept");
    drawTexts(dir.file("assets"), kept, "Body.ttf");
    fs::remove(font);
    fs::copy_file(fs::path(NM_ASSETS_DIR) / "fonts/UTMTimesBold.ttf", font);

    Drawn replaced = drawTexts(dir.file("assets"), kept, "Body.ttf");
    Drawn fresh = drawTexts(dir.file("assets"), dir.file("none/texts.kept"), "Body.ttf");
    EXPECT_GT(replaced.fontsOpened, 0u);
    EXPECT_EQ(replaced.shapes, fresh.shapes);
    EXPECT_TRUE(replaced.frame == fresh.frame);
}

TEST(KeptTexts, ForgottenTextsAreRemovedAndNothingIsKeptAfterwards) {
    tktest::TempDir dir;
    std::string kept = dir.file("texts.kept");
    drawTexts(NM_ASSETS_DIR, kept);
    ASSERT_TRUE(fs::exists(kept));
    nm::TextRasterFile file(kept);
    ASSERT_GT(file.keptCount(), 0u);
    file.forget();
    EXPECT_FALSE(fs::exists(kept));
    tk::TextRasterCache::Raster r;
    r.width = r.height = r.lines = 1;
    r.alpha = {255};
    file.save("a text", r);
    EXPECT_FALSE(file.load("a text", r));
    file.flush();
    EXPECT_FALSE(fs::exists(kept));
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};

std::vector<char> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, const std::vector<char>& b) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
}

std::function<void(const fs::path&)> flipAt(std::size_t at) {
    return [at](const fs::path& p) {
        auto b = bytesOf(p);
        ASSERT_LT(at, b.size());
        b[at] = char(b[at] ^ 0x41);
        writeBytes(p, b);
    };
}

std::vector<Damage> damages() {
    // Offsets: the header (magic 0, count 8, reserved 12, body size 16,
    // hash 24), the first entry's head (key length 32, width 36), its key
    // (52), and a byte deep in the coverage.
    std::vector<Damage> d = {
        {"Magic", flipAt(0)},         {"Count", flipAt(8)},         {"Reserved", flipAt(12)},
        {"BodySize", flipAt(16)},     {"Hash", flipAt(24)},         {"KeyLength", flipAt(32)},
        {"Width", flipAt(36)},        {"KeyByte", flipAt(60)},      {"Coverage", flipAt(4000)},
    };
    d.push_back({"CutShort", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 1); }});
    d.push_back({"Grown", [](const fs::path& p) {
                     auto b = bytesOf(p);
                     b.push_back(0);
                     writeBytes(p, b);
                 }});
    d.push_back({"Empty", [](const fs::path& p) { fs::resize_file(p, 0); }});
    d.push_back({"PipeInItsPlace", [](const fs::path& p) {
                     fs::remove(p);
                     ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
                 }});
    d.push_back({"FolderInItsPlace", [](const fs::path& p) {
                     fs::remove(p);
                     fs::create_directory(p);
                 }});
    d.push_back({"LinkInItsPlace", [](const fs::path& p) {
                     fs::rename(p, p.string() + ".real");
                     fs::create_symlink(p.string() + ".real", p);
                 }});
    return d;
}

class DamagedKeptTexts : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedKeptTexts, AreNotUsedAndTheTextsAreDrawnRight) {
    tktest::TempDir dir;
    std::string kept = dir.file("texts.kept");
    Drawn reference = drawTexts(NM_ASSETS_DIR, kept);
    GetParam().apply(kept);
    alarm(20);  // a read held up by a pipe ends the test here, as a failure
    Drawn after = drawTexts(NM_ASSETS_DIR, kept);
    alarm(0);
    EXPECT_EQ(after.kept, 0u);
    EXPECT_GT(after.fontsOpened, 0u);
    EXPECT_EQ(after.shapes, reference.shapes);
    EXPECT_TRUE(after.frame == reference.frame);
}

INSTANTIATE_TEST_SUITE_P(Doubts, DamagedKeptTexts, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

}  // namespace
