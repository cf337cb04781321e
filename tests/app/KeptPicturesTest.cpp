// The pictures the renderer keeps in files: a frame drawn from kept
// pictures is the frame drawn from decoded ones, and they are kept only at
// the size the surface opened at.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/PictureFileCache.h"
#include "toolkit/Sprite.h"
#include "toolkit/Support.h"
#include "toolkit/TestDriver.h"

using namespace tk;

namespace {

namespace fs = std::filesystem;

std::vector<Uint8> frameWithPictures(const std::string& picture, const std::string& folder, bool& kept) {
    TestDriver drive(960, 640);
    drive.runtime().pictures().install(std::make_unique<nm::PictureFileCache>(folder));
    auto scene = Scene::create();
    auto sprite = Sprite::create(picture);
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
    auto sprite = Sprite::create(picture);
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

}  // namespace
