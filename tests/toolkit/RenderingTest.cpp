// What the renderer draws: orientation under rotation and mirroring,
// stretched sizes, opacity cascading, and sharp text at the pixel scale.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "Support.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Renderer.h"
#include "toolkit/Sprite.h"
#include "testdriver/TestDriver.h"

using namespace tk;
using tktest::near;
using tktest::pixelAt;

namespace {

constexpr Color3B kLeft{220, 30, 30}, kRight{30, 30, 220}, kTop{30, 200, 30};

struct SpriteCase {
    const char* name;
    float rotation, scaleX, scaleY;
    // Expected colours at the sprite's left-middle, right-middle and top-centre
    // as seen on screen (probing 30% inside each edge of the drawn box).
    Color3B left, right, top;
};

class SpriteOrientation : public ::testing::TestWithParam<SpriteCase> {};

TEST_P(SpriteOrientation, DrawsTheImageTurnedAndStretchedAsTransformed) {
    const auto& c = GetParam();
    tktest::TempDir dir;
    std::string image = tktest::writeMarkerImage(dir, "m.png", 200, 120, kLeft, kRight, kTop);
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto sprite = Sprite::create(drive.runtime(), image);
    ASSERT_TRUE(sprite);
    sprite->setPosition(480, 320);
    sprite->setRotation(c.rotation);
    sprite->setScaleX(c.scaleX);
    sprite->setScaleY(c.scaleY);
    scene->addChild(sprite);
    drive.run(scene);

    Rect box = sprite->getBoundingBox();
    float cy = box.origin.y + box.size.height / 2;
    // Rows: the top quarter of the image is a band; probe the middle row for
    // left/right, and the band for "top".
    EXPECT_TRUE(near(pixelAt(drive.director(), {box.minX() + box.size.width * 0.2f, cy}), c.left)) << c.name;
    EXPECT_TRUE(near(pixelAt(drive.director(), {box.maxX() - box.size.width * 0.2f, cy}), c.right)) << c.name;
    EXPECT_TRUE(near(pixelAt(drive.director(), {box.minX() + box.size.width * 0.2f, box.maxY() - box.size.height * 0.08f}), c.top)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteOrientation,
    ::testing::Values(SpriteCase{"plain", 0, 1, 1, kLeft, kRight, kTop},
                      SpriteCase{"stretched", 0, 2.3f, 0.6f, kLeft, kRight, kTop},
                      // Turned half round: right comes to the left and the band to the bottom,
                      // so the top shows the middle row, which is the left colour there.
                      SpriteCase{"rotated180", 180, 1, 1, kRight, kLeft, kRight},
                      SpriteCase{"rotated180stretched", 180, 2.4f, 1, kRight, kLeft, kRight},
                      SpriteCase{"mirrored", 0, -1, 1, kRight, kLeft, kTop},
                      SpriteCase{"flipped", 0, 1, -1, kLeft, kRight, kLeft}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Rendering, StretchedSpriteCoversItsScaledBox) {
    tktest::TempDir dir;
    std::string image = tktest::writeMarkerImage(dir, "m.png", 100, 100, kLeft, kLeft, kLeft);
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto sprite = Sprite::create(drive.runtime(), image);
    sprite->setPosition(480, 320);
    sprite->setScaleX(4.8f);  // 480 units wide, as a button stretched to half the width
    scene->addChild(sprite);
    drive.run(scene);
    EXPECT_TRUE(near(pixelAt(drive.director(), {250, 320}), kLeft));
    EXPECT_TRUE(near(pixelAt(drive.director(), {710, 320}), kLeft));
    EXPECT_TRUE(near(pixelAt(drive.director(), {200, 320}), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(drive.director(), {760, 320}), {0, 0, 0}));
}

TEST(Rendering, OpacityCascadesFromParentToChildren) {
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto parent = Layer::create();
    parent->setOpacity(128);
    auto child = ColorLayer::create({255, 255, 255, 255}, 200, 200);
    child->setPosition(100, 100);
    parent->addChild(child);
    scene->addChild(parent);
    drive.run(scene);
    Color3B c = pixelAt(drive.director(), {200, 200});
    EXPECT_NEAR(c.r, 128, 4);
    parent->setOpacity(255);
    drive.frame();
    EXPECT_NEAR(pixelAt(drive.director(), {200, 200}).r, 255, 2);
}

TEST(Rendering, LabelIsRasterisedAtThePixelScaleAndSizedInDesignUnits) {
    float small = 0, large = 0;
    {
        TestDriver drive(960, 640);
        tktest::useShippedAssets(drive.runtime());
        auto l = Label::createWithTTF(drive.runtime(), "Tuần thứ 12 ằ ẵ ệ ỗ ợ ự ỵ", "UVNCatBienNhe_R.ttf", 40);
        small = l->getContentSize().width;
        ASSERT_GT(small, 100);
    }
    {
        TestDriver drive(1920, 1280);  // twice the pixels, same design size
        tktest::useShippedAssets(drive.runtime());
        auto l = Label::createWithTTF(drive.runtime(), "Tuần thứ 12 ằ ẵ ệ ỗ ợ ự ỵ", "UVNCatBienNhe_R.ttf", 40);
        large = l->getContentSize().width;
    }
    // The same text takes the same design width at any pixel scale.
    EXPECT_NEAR(large, small, small * 0.05f);
}

TEST(Rendering, WrappedLabelBreaksAtItsWidthAndGrowsDown) {
    TestDriver drive(960, 640);
    tktest::useShippedAssets(drive.runtime());
    auto l = Label::createWithTTF(drive.runtime(), "one two three four five six seven eight nine ten eleven twelve",
                                  "UVNCatBienNhe_R.ttf", 40);
    float oneLine = l->getContentSize().height;
    l->setMaxLineWidth(300);
    EXPECT_LE(l->getContentSize().width, 300.5f);
    EXPECT_GT(l->getContentSize().height, oneLine * 2.5f);
    EXPECT_GE(l->lineCount(), 3);
}

TEST(Rendering, WrappedLabelBreaksAtTheSameWordsAtEveryScaleAndAfterAResize) {
    const std::string text = "Tuần 5: phôi dài khoảng 2 mm vào cuối tuần. Não và tủy sống bắt đầu hình thành; "
                             "hãy tiếp tục uống axit folic và vitamin D mỗi ngày.";
    struct Shape { int w, h; };
    int lines = 0;
    float height = 0;
    for (Shape shape : {Shape{1080, 2340}, Shape{540, 1170}, Shape{960, 640}, Shape{415, 900}, Shape{2160, 4680}}) {
        TestDriver drive(shape.w, shape.h);
        tktest::useShippedAssets(drive.runtime());
        auto l = Label::createWithTTF(drive.runtime(), text, "UVNCatBienNhe_R.ttf", 40);
        l->setMaxLineWidth(768);
        if (lines == 0) {
            lines = l->lineCount();
            height = l->getContentSize().height;
            ASSERT_GE(lines, 2);
        }
        EXPECT_EQ(l->lineCount(), lines) << shape.w << " x " << shape.h;
        EXPECT_NEAR(l->getContentSize().height, height, height * 0.04f) << shape.w << " x " << shape.h;

        auto scene = Scene::create();
        scene->addChild(l);
        drive.run(scene);
        drive.resize(shape.w * 2 / 3, shape.h / 2);  // drawn again at half the scale
        EXPECT_EQ(l->lineCount(), lines);
        // Line heights are whole pixels: small sizes round further.
        EXPECT_NEAR(l->getContentSize().height, height, height * 0.1f);
    }
}

TEST(Rendering, MissingFontFallsBackAndStillShowsText) {
    TestDriver drive(960, 640);
    tktest::useShippedAssets(drive.runtime());
    auto l = Label::createWithSystemFont(drive.runtime(), "Thonburi text", "Thonburi", 30);
    EXPECT_GT(l->getContentSize().width, 50);
    auto m = Label::createWithTTF(drive.runtime(), "still here", "no-such-font.ttf", 30);
    EXPECT_GT(m->getContentSize().width, 30);
}

// ARGB pixels from rows of characters: '.' transparent, 'o' opaque, '+'
// half transparent.
struct Pixels {
    int width = 0, height = 0;
    std::vector<Uint32> argb;
    explicit Pixels(std::initializer_list<const char*> rows) {
        for (const char* row : rows) {
            width = int(std::strlen(row));
            ++height;
            for (const char* c = row; *c; ++c) argb.push_back(*c == 'o' ? 0xFF808080u : *c == '+' ? 0x80808080u : 0);
        }
    }
    int pitch() const { return width * 4; }
};

bool operator==(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST(Rendering, InkBandsAreTheRowsATextInksCutToTheirColumns) {
    Pixels text({"..........",
                 "..o+o.....",
                 "...+......",
                 "..........",
                 ".......+..",
                 ".........."});
    auto bands = Renderer::inkBands(text.argb.data(), text.pitch(), text.width, text.height);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_TRUE(bands[0] == (SDL_Rect{2, 1, 3, 2}));
    EXPECT_TRUE(bands[1] == (SDL_Rect{7, 4, 1, 1}));
    Pixels air({"....", "...."});
    EXPECT_TRUE(Renderer::inkBands(air.argb.data(), air.pitch(), air.width, air.height).empty());
}

TEST(Rendering, OpaqueCoreIsTheBlockThatNeedsNoBlending) {
    // A panel with rounded, half-transparent corners.
    Pixels panel({"+oooooo+",
                  "oooooooo",
                  "oooooooo",
                  "oooooooo",
                  "+oooooo+"});
    EXPECT_TRUE(Renderer::opaqueCore(panel.argb.data(), panel.pitch(), panel.width, panel.height) ==
                (SDL_Rect{1, 0, 6, 5}));
    // Mostly see-through: no core worth the extra copies.
    Pixels ring({"+oo+", "o..o", "o..o", "+oo+"});
    EXPECT_EQ(Renderer::opaqueCore(ring.argb.data(), ring.pitch(), ring.width, ring.height).w, 0);
}

}  // namespace
