// Images are sized from their headers and decoded only when first drawn,
// once for the size they are drawn at, and kept within a budget.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "Support.h"
#include "toolkit/ImageFile.h"
#include "toolkit/Renderer.h"
#include "toolkit/Sprite.h"
#include "testdriver/TestDriver.h"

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
    auto sprite = Sprite::create(drive.runtime(), png);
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
    EXPECT_EQ(Sprite::create(drive.runtime(), dir.file("missing.png")), nullptr);
}

}  // namespace

namespace {

// A scene of one sprite of `file` at `at`, scaled by `scale`.
ScenePtr sceneWith(Runtime& runtime, const std::string& file, Vec2 at, float scale, std::shared_ptr<Sprite>* made = nullptr) {
    auto scene = Scene::create();
    auto sprite = Sprite::create(runtime, file);
    sprite->setScale(scale);
    sprite->setPosition(at);
    scene->addChild(sprite);
    if (made) *made = sprite;
    return scene;
}

TEST(PictureCache, SpriteMovedByFractionsOfAPixelKeepsOneTexture) {
    tktest::TempDir dir;
    std::string png = tktest::writeMarkerImage(dir, "m.png", 101, 57, {200, 0, 0}, {0, 200, 0}, {0, 0, 200});
    TestDriver drive(960, 640);
    std::shared_ptr<Sprite> sprite;
    drive.run(sceneWith(drive.runtime(), png, {300, 300}, 1.37f, &sprite));
    // Its edges fall between pixels differently at every step: the rounded
    // size would be 138 here and 139 there.
    for (int i = 1; i <= 12; ++i) {
        sprite->setPosition(300 + 0.3f * i, 300 + 0.45f * i);
        drive.frame();
    }
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 1u);
}

TEST(PictureCache, SpriteMovedByFractionsOfAPixelKeepsItsEdgesWhereAScaledCopyPutsThem) {
    tktest::TempDir dir;
    const Color3B green{0, 200, 0}, black{0, 0, 0};
    std::string png = tktest::writeMarkerImage(dir, "e.png", 101, 57, green, green, green);
    TestDriver drive(960, 640);  // one pixel per design unit
    std::shared_ptr<Sprite> sprite;
    drive.run(sceneWith(drive.runtime(), png, {300, 300}, 1.37f, &sprite));
    const float w = 101 * 1.37f, h = 57 * 1.37f;
    // The colour of the pixel at column x, row y (top-left origin).
    auto at = [&](int x, int y) { return tktest::pixelAt(drive.director(), {x + 0.5f, 640 - (y + 0.5f)}); };
    for (int i = 0; i <= 12; ++i) {
        float x = 300 + 0.3f * i, y = 300 + 0.45f * i;
        sprite->setPosition(x, y);
        drive.frame();
        // Where a copy scaled to the rounded edges would cover: the drawn
        // picture keeps its first size but not its first edges.
        int left = int(std::round(x - w / 2)), right = int(std::round(x + w / 2));
        int top = int(std::round(640 - y - h / 2)), bottom = int(std::round(640 - y + h / 2));
        int midX = (left + right) / 2, midY = (top + bottom) / 2;
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(at(left, midY), green);
        EXPECT_EQ(at(left - 1, midY), black);
        EXPECT_EQ(at(right - 1, midY), green);
        EXPECT_EQ(at(right, midY), black);
        EXPECT_EQ(at(midX, top), green);
        EXPECT_EQ(at(midX, top - 1), black);
        EXPECT_EQ(at(midX, bottom - 1), green);
        EXPECT_EQ(at(midX, bottom), black);
    }
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 1u);
}

TEST(PictureCache, PictureOutsideTheScreenIsNeitherDrawnNorDecoded) {
    tktest::TempDir dir;
    std::string png = tktest::writeMarkerImage(dir, "o.png", 200, 100, {0, 200, 0}, {0, 200, 0}, {0, 200, 0});
    TestDriver drive(960, 640);
    std::shared_ptr<Sprite> sprite;
    drive.run(sceneWith(drive.runtime(), png, {-400, 300}, 1, &sprite));
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 0u);
    sprite->setPosition(480, 320);
    drive.frame();
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 1u);
    EXPECT_TRUE(tktest::near(tktest::pixelAt(drive.director(), {480, 320}), {0, 200, 0}));
}

// A layer that hands over to another scene as soon as its entry finishes,
// as the lock screen does when no passcode is set.
struct HandsOver : Layer {
    ScenePtr next;
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        director()->replaceScene(next);
    }
};

TEST(PictureCache, SceneThatHandsOverBeforeItsFirstFrameDecodesNothing) {
    tktest::TempDir dir;
    std::string skipped = tktest::writeMarkerImage(dir, "skipped.png", 300, 300, {200, 0, 0}, {200, 0, 0}, {200, 0, 0});
    std::string shown = tktest::writeMarkerImage(dir, "shown.png", 960, 640, {0, 0, 200}, {0, 0, 200}, {0, 0, 200});
    TestDriver drive(960, 640);
    auto first = sceneWith(drive.runtime(), skipped, {480, 320}, 1);
    auto layer = std::make_shared<HandsOver>();
    layer->next = sceneWith(drive.runtime(), shown, {480, 320}, 1);
    first->addChild(layer);
    drive.run(first);
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 1u);
    EXPECT_EQ(drive.director().renderer()->cachedBytes(), std::size_t(960) * 640 * 4);
    EXPECT_TRUE(tktest::near(tktest::pixelAt(drive.director(), {100, 100}), {0, 0, 200}));
}

TEST(PictureCache, PicturesBeyondTheBudgetGoLeastRecentlyDrawnFirst) {
    tktest::TempDir dir;
    TestDriver drive(960, 640);
    // 16 MB at this size: room for two of these 2048 × 1024 pictures (8 MB each).
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(tktest::writeMarkerImage(dir, "big" + std::to_string(i) + ".png", 2048, 1024,
                                                 {Uint8(40 * i), 0, 0}, {0, 0, 0}, {0, 0, 0}));
    for (const auto& f : files) {
        drive.run(sceneWith(drive.runtime(), f, {480, 320}, 1));
        EXPECT_LE(drive.director().renderer()->cachedBytes(), std::size_t(16) << 20);
    }
    EXPECT_EQ(drive.director().renderer()->cachedTextures(), 2u);
}

}  // namespace
