// The pictures the renderer keeps in files: a frame drawn from kept
// pictures is the frame drawn from decoded ones; a kept file in any doubt
// (a header field changed, cut short, not a plain file at all) is never
// used, the picture is decoded and drawn right and its file written anew;
// and pictures are kept only at the size the surface opened at.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/PictureFileCache.h"
#include "toolkit/PictureCache.h"
#include "toolkit/Layer.h"
#include "toolkit/Sprite.h"
#include "toolkit/Support.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

namespace fs = std::filesystem;

std::vector<Uint8> frameWithPictures(const std::string& picture, const std::string& folder, bool& kept) {
    TestDriver drive(960, 640);
    drive.runtime().pictures().install(std::make_unique<nm::PictureFileCache>(folder));
    auto scene = Scene::create();
    auto sprite = Sprite::create(drive.runtime(), picture);
    sprite->setScale(1.37f);  // scaled, so that what is kept is the scaled copy
    sprite->setPosition(480, 320);
    scene->addChild(sprite);
    drive.run(scene);
    drive.frame();
    kept = fs::exists(folder) && !fs::is_empty(folder);
    return tktest::frameBytes(drive.director());
}

TEST(KeptPictures, AFrameFromKeptPicturesIsTheFrameFromDecodedOnes) {
    tktest::TempDir dir;
    std::string picture = tktest::writeMarkerImage(dir, "m.png", 300, 200, {220, 30, 30}, {30, 30, 220}, {30, 200, 30});
    std::string folder = dir.file("kept");
    bool keptFirst = false, keptSecond = false;
    std::vector<Uint8> decoded = frameWithPictures(picture, folder, keptFirst);
    ASSERT_TRUE(keptFirst);
    std::vector<Uint8> fromFiles = frameWithPictures(picture, folder, keptSecond);
    ASSERT_FALSE(decoded.empty());
    EXPECT_TRUE(decoded == fromFiles);

    // And the second run did read them: a picture kept, then its image
    // file replaced by its mirror image (the same size of file) with the
    // same time, still shows as it was kept.
    struct stat before {};
    ASSERT_EQ(::stat(picture.c_str(), &before), 0);
    std::string other = tktest::writeMarkerImage(dir, "o.png", 300, 200, {30, 30, 220}, {220, 30, 30}, {30, 200, 30});
    fs::rename(other, picture);
    struct stat after {};
    ASSERT_EQ(::stat(picture.c_str(), &after), 0);
    if (after.st_size != before.st_size) GTEST_SKIP() << "the other picture compressed to another size";
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, picture.c_str(), times, 0), 0);
    bool kept = false;
    EXPECT_TRUE(frameWithPictures(picture, folder, kept) == decoded);
}

TEST(KeptPictures, PicturesAreKeptOnlyAtTheSizeTheSurfaceOpenedAt) {
    tktest::TempDir dir;
    std::string picture = tktest::writeMarkerImage(dir, "m.png", 300, 200, {220, 30, 30}, {30, 30, 220}, {30, 200, 30});
    std::string folder = dir.file("kept");
    TestDriver drive(960, 640);
    drive.runtime().pictures().install(std::make_unique<nm::PictureFileCache>(folder));
    ASSERT_TRUE(drive.director().resizeOffscreen(700, 500));
    auto scene = Scene::create();
    auto sprite = Sprite::create(drive.runtime(), picture);
    sprite->setPosition(480, 320);
    scene->addChild(sprite);
    drive.run(scene);
    drive.frame();
    EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));  // a window dragged through sizes writes nothing

    ASSERT_TRUE(drive.director().resizeOffscreen(960, 640));
    drive.director().requestRedraw();
    drive.frame();
    EXPECT_TRUE(fs::exists(folder) && !fs::is_empty(folder));
}

// A picture that is see-through round an opaque middle, with a half-clear
// band: kept with the wrong coverage (taken for opaque, or its opaque core
// off by a pixel) it draws black where it should show what lies beneath.
std::string writeSeeThroughImage(const tktest::TempDir& dir, const std::string& name) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 200, 32, SDL_PIXELFORMAT_ARGB8888);
    auto fill = [&](int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
        SDL_Rect rect{x, y, w, h};
        SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, a));
    };
    fill(0, 0, 300, 200, 0, 0, 0, 0);
    fill(40, 20, 220, 20, 30, 200, 30, 128);
    fill(40, 40, 110, 120, 220, 30, 30, 255);
    fill(150, 40, 110, 120, 30, 30, 220, 255);
    std::string path = dir.file(name);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// One run's first frame: the picture, scaled (what is kept is the scaled
// copy) to land on whole pixels, over a coloured layer.
std::vector<Uint8> drawnOverColour(const std::string& picture, const std::string& folder) {
    TestDriver drive(960, 640);
    drive.runtime().pictures().install(std::make_unique<nm::PictureFileCache>(folder));
    auto scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B{250, 200, 120, 255}));
    auto sprite = Sprite::create(drive.runtime(), picture);
    sprite->setScale(1.5f);
    sprite->setPosition(480, 320);
    scene->addChild(sprite);
    drive.run(scene);
    drive.frame();
    return tktest::frameBytes(drive.director());
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void flipByte(const fs::path& file, std::size_t at, char mask) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(std::streamoff(at));
    char c = 0;
    f.get(c);
    f.seekp(std::streamoff(at));
    f.put(char(c ^ mask));
}

// What happens to the kept file between two runs; `headerBytes` is where
// the key begins (the picture's path is the start of its key).
struct Damage {
    std::string name;
    std::function<void(const fs::path& kept, std::size_t headerBytes)> apply;
};

std::vector<Damage> damages() {
    std::vector<Damage> rows;
    // Every field of the header is four or eight bytes on a four-byte
    // boundary: the lowest bit of each word's first byte reaches them all
    // (magic, sizes, opaque flag, core, key length, source stamp, the
    // smaller form's fold, rows and halving, the picture's size, hash).
    for (std::size_t at = 0; at < 96; at += 4)
        rows.push_back({"HeaderWordAt" + std::to_string(at),
                        [at](const fs::path& kept, std::size_t headerBytes) {
                            ASSERT_LT(at, headerBytes);
                            flipByte(kept, at, 0x01);
                        }});
    auto fifo = [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); };
    rows.push_back({"KeyChanged", [](const fs::path& kept, std::size_t headerBytes) {
                        flipByte(kept, headerBytes + 1, 0x01);
                    }});
    rows.push_back({"PixelChanged", [](const fs::path& kept, std::size_t) {
                        flipByte(kept, fs::file_size(kept) - 9, 0x20);
                    }});
    rows.push_back({"CutShort", [](const fs::path& kept, std::size_t) {
                        fs::resize_file(kept, fs::file_size(kept) - 4);
                    }});
    rows.push_back({"LeftEmpty", [](const fs::path& kept, std::size_t) { fs::resize_file(kept, 0); }});
    rows.push_back({"APipeInItsPlace", [fifo](const fs::path& kept, std::size_t) {
                        fs::remove(kept);
                        fifo(kept);
                    }});
    rows.push_back({"AnEmptyFolderInItsPlace", [](const fs::path& kept, std::size_t) {
                        fs::remove(kept);
                        fs::create_directory(kept);
                    }});
    rows.push_back({"ALinkToAPipeInItsPlace", [fifo](const fs::path& kept, std::size_t) {
                        fs::path pipe = kept.parent_path().parent_path() / "pipe";
                        fifo(pipe);
                        fs::remove(kept);
                        fs::create_symlink(pipe, kept);
                    }});
    return rows;
}

// The picture files, noting the size of every load asked of them.
class NotedLoads final : public PictureCache {
public:
    NotedLoads(std::string folder, std::vector<std::pair<int, int>>& loads) : m_files(std::move(folder)), m_loads(loads) {}
    bool load(const std::string& key, const std::string& source, void* pixels, int pitch, int width, int height,
              Coverage& coverage) const override {
        {
            // The decode helpers load side by side.
            std::lock_guard<std::mutex> lock(m_noting);
            m_loads.emplace_back(width, height);
        }
        return m_files.load(key, source, pixels, pitch, width, height, coverage);
    }
    bool keptSize(const std::string& key, int& width, int& height) const override {
        return m_files.keptSize(key, width, height);
    }
    void save(const std::string& key, const std::string& source, const void* pixels, int pitch, int width, int height,
              const Coverage& coverage) const override {
        m_files.save(key, source, pixels, pitch, width, height, coverage);
    }

private:
    nm::PictureFileCache m_files;
    std::vector<std::pair<int, int>>& m_loads;
    mutable std::mutex m_noting;
};

void savePng(const tktest::TempDir& dir, const std::string& name, int w, int h,
             const std::function<void(SDL_Surface*)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    paint(s);
    IMG_SavePNG(s, dir.file(name).c_str());
    SDL_FreeSurface(s);
}

// A backdrop of soft light, dithered a level or two as the app's are.
void paintBackdrop(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            int dither = int((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 13) % 5 - 2;
            double light = 50 * std::exp(-((x - 300) * (x - 300) + (y - 200) * (y - 200)) / 40000.0);
            auto level = [&](double v) { return Uint8(std::clamp(int(std::lround(v)) + dither, 0, 255)); };
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            row[x] = SDL_MapRGBA(s->format, level(245 - y * 0.05 + light * 0.2), level(230 - y * 0.08),
                                 level(220 - x * 0.03 + light * 0.1), 255);
        }
}

// A panel: see-through edges, two bands and a bar between long runs of
// alike columns.
void paintPanel(SDL_Surface* s) {
    auto fill = [&](int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
        SDL_Rect rect{x, y, w, h};
        SDL_FillRect(s, &rect, SDL_MapRGBA(s->format, r, g, b, a));
    };
    fill(0, 0, s->w, s->h, 0, 0, 0, 0);
    fill(4, 0, s->w - 8, s->h / 2, 200, 0, 0, 255);
    fill(4, s->h / 2, s->w - 8, s->h / 2, 0, 200, 0, 255);
    fill(447, 0, 6, s->h, 0, 0, 200, 255);
}

// Over a plain layer, pictures kept smaller than they are drawn (a panel's
// alike columns once, a soft backdrop halved) are read back at the size they
// are kept, so that a returning run never holds them whole, and draw the
// frame the run that made them drew.
TEST(KeptPictures, PicturesKeptSmallerAreReadBackAtThatSizeAndDrawTheSameFrame) {
    tktest::TempDir dir;
    savePng(dir, "backdrop.png", 960, 640, paintBackdrop);
    savePng(dir, "panel.png", 900, 400, paintPanel);
    std::string folder = dir.file("kept");
    struct Run {
        std::vector<Uint8> frame;
        std::vector<std::pair<int, int>> loads;
        std::size_t bytes = 0;
    };
    auto run = [&](float turned) {
        Run r;
        TestDriver drive(960, 640);
        drive.runtime().pictures().install(std::make_unique<NotedLoads>(folder, r.loads));
        auto scene = Scene::create();
        scene->addChild(ColorLayer::create(Color4B{30, 60, 90, 255}));
        for (const char* name : {"backdrop.png", "panel.png"}) {
            auto sprite = Sprite::create(drive.runtime(), dir.file(name));
            sprite->setPosition(480, 320);
            sprite->setRotation(turned);
            scene->addChild(sprite);
        }
        drive.run(scene);
        drive.frame();
        r.frame = tktest::frameBytes(drive.director());
        r.bytes = drive.director().renderer()->cachedBytes();
        return r;
    };
    Run made = run(0);
    ASSERT_FALSE(made.frame.empty());
    // The backdrop 480 × 320 of 960 × 640, the panel 521 of its 900 columns
    // and a row of each of its two bands.
    const std::size_t keptBytes = (std::size_t(480) * 320 + std::size_t(521) * 2) * 4;
    EXPECT_EQ(made.bytes, keptBytes);
    Run again = run(0);
    EXPECT_TRUE(again.frame == made.frame);
    EXPECT_EQ(again.bytes, keptBytes);
    std::sort(again.loads.begin(), again.loads.end());
    EXPECT_EQ(again.loads, (std::vector<std::pair<int, int>>{{480, 320}, {521, 2}}));
    // Turned, neither can be drawn by our own straight copies: the backdrop
    // is doubled back whole, the panel given every row again, and both are
    // drawn turned, the frame above mirrored (a pixel's shift aside: away
    // from the panel's edges and its bands' and bar's, where it would show).
    Run turned = run(180);
    ASSERT_FALSE(turned.frame.empty());
    auto at = [](const std::vector<Uint8>& frame, int x, int y) { return frame.begin() + (y * 960 + x) * 3; };
    auto nearEdge = [](int v, std::initializer_list<int> edges) {
        for (int e : edges)
            if (std::abs(v - e) <= 3) return true;
        return false;
    };
    int most = 0;
    for (int y = 10; y < 630; y += 37)
        for (int x = 10; x < 950; x += 41)
            for (int c = 0; c < 3; ++c)
                if (!nearEdge(y, {120, 320, 520}) && !nearEdge(x, {30, 930, 477, 483}))
                    most = std::max(most, std::abs(int(at(turned.frame, x, y)[c]) - int(at(made.frame, 959 - x, 639 - y)[c])));
    EXPECT_LE(most, 8);
}

class DamagedKeptPicture : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedKeptPicture, IsDecodedAgainDrawnRightAndWrittenAnew) {
    tktest::TempDir dir;
    std::string picture = writeSeeThroughImage(dir, "see-through.png");
    std::string folder = dir.file("kept");
    std::vector<Uint8> decoded = drawnOverColour(picture, folder);
    ASSERT_FALSE(decoded.empty());
    std::vector<fs::path> files(fs::directory_iterator(folder), fs::directory_iterator{});
    ASSERT_EQ(files.size(), 1u);
    const fs::path kept = files[0];
    const std::string written = bytesOf(kept);
    const std::size_t headerBytes = written.find(picture);
    ASSERT_NE(headerBytes, std::string::npos);

    GetParam().apply(kept, headerBytes);
    alarm(20);  // a read held up by a pipe ends the test here, as a failure
    std::vector<Uint8> again = drawnOverColour(picture, folder);
    alarm(0);
    EXPECT_TRUE(again == decoded) << "the second run drew other pixels";
    // Written anew as the first run wrote it: a plain file, byte for byte.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept)));
    EXPECT_TRUE(bytesOf(kept) == written);
}

INSTANTIATE_TEST_SUITE_P(Doubts, DamagedKeptPicture, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& param) { return param.param.name; });

}  // namespace
