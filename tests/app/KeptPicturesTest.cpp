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

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/PictureFileCache.h"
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
    // (magic, sizes, opaque flag, core, key length, source stamp, hash).
    for (std::size_t at = 0; at < 64; at += 4)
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
