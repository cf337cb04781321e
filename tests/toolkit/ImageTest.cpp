// Images are sized from their headers and decoded only when first drawn.
#include <gtest/gtest.h>

#include <fstream>

#include "Support.h"
#include "toolkit/ImageFile.h"
#include "toolkit/Renderer.h"
#include "toolkit/Sprite.h"
#include "toolkit/TestDriver.h"

using namespace tk;

namespace {

TEST(ImageSize, IsReadFromPngAndJpegHeadersAndRefusedForOtherFiles) {
    tktest::TempDir dir;
    std::string png = tktest::writeMarkerImage(dir, "a.png", 321, 123, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    SDL_Surface* s = IMG_Load(png.c_str());
    std::string jpg = dir.file("a.jpg");
    ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 80), 0);
    SDL_FreeSurface(s);
    std::ofstream(dir.file("junk.png")) << "not an image at all, but long enough to be read";
    int w = 0, h = 0;
    ASSERT_TRUE(readImageSize(png, w, h));
    EXPECT_EQ(w, 321);
    EXPECT_EQ(h, 123);
    ASSERT_TRUE(readImageSize(jpg, w, h));
    EXPECT_EQ(w, 321);
    EXPECT_EQ(h, 123);
    EXPECT_FALSE(readImageSize(dir.file("junk.png"), w, h));
    EXPECT_FALSE(readImageSize(dir.file("missing.png"), w, h));
}

TEST(ImageSize, SpriteKnowsItsSizeAtOnceAndDecodesWhenDrawn) {
    tktest::TempDir dir;
    std::string png = tktest::writeMarkerImage(dir, "b.png", 64, 32, {200, 0, 0}, {200, 0, 0}, {200, 0, 0});
    TestDriver drive(960, 640);
    auto sprite = Sprite::create(png);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(64, 32));
    drive.run(Scene::create());
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 0u);
    auto scene = Scene::create();
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    drive.run(scene);
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 1u);
    EXPECT_TRUE(tktest::near(tktest::pixelAt(drive.director(), {100, 100}), {200, 0, 0}));
    EXPECT_EQ(Sprite::create(dir.file("missing.png")), nullptr);
}

}  // namespace
