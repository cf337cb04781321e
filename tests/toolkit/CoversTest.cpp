// What a frame leaves undrawn under pictures that replace what lies beneath
// them: the cut itself, and whole frames against the same frames drawn
// without leaving anything out, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "Support.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Renderer.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Sprite.h"
#include "testdriver/TestDriver.h"
#include "toolkit/render/Covers.h"

using namespace tk;

namespace {

long areaOf(const std::vector<SDL_Rect>& rects) {
    long a = 0;
    for (const auto& r : rects) a += long(r.w) * r.h;
    return a;
}

bool overlapping(const std::vector<SDL_Rect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (SDL_HasIntersection(&rects[i], &rects[j])) return true;
    return false;
}

struct CutCase {
    const char* name;
    // Covers laid by the pictures 0, 1, 2, ... (an empty rectangle: none).
    std::vector<SDL_Rect> laid;
    int drawnAfter;  // how many pictures are drawn when the copy is cut
    SDL_Rect copy;
    bool cut;
    long shown;      // pixels of the copy left to draw
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CoversCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(CoversCut, LeavesOutOnlyWhatPicturesDrawnLaterReplace) {
    const CutCase& c = GetParam();
    Covers covers;
    covers.beginPlan();
    for (const SDL_Rect& r : c.laid) {
        covers.nextPicture();
        covers.note(r);
    }
    covers.beginDraw();
    for (int i = 0; i < c.drawnAfter; ++i) covers.nextPicture();
    std::vector<SDL_Rect> pieces;
    ASSERT_EQ(covers.cut(c.copy, pieces), c.cut) << c.name;
    if (!c.cut) return;
    EXPECT_EQ(areaOf(pieces), c.shown) << c.name;
    EXPECT_FALSE(overlapping(pieces)) << c.name;
    for (const SDL_Rect& p : pieces) {
        SDL_Rect inside;
        ASSERT_TRUE(SDL_IntersectRect(&p, &c.copy, &inside)) << c.name;
        EXPECT_TRUE(SDL_RectEquals(&inside, &p)) << c.name << ": a piece outside the copy";
        for (int i = c.drawnAfter; i < int(c.laid.size()); ++i)
            EXPECT_FALSE(SDL_HasIntersection(&p, &c.laid[i])) << c.name << ": a piece under a later cover";
    }
    EXPECT_EQ(covers.leftOut(), std::size_t(long(c.copy.w) * c.copy.h - c.shown)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoversCut,
    ::testing::Values(
        // A background (picture 0) under one panel (picture 1).
        CutCase{"background under a panel", {{0, 0, 1000, 2000}, {100, 200, 800, 600}}, 1, {0, 0, 1000, 2000}, true,
                1000 * 2000 - 800 * 600},
        // The panel's own cover never hides the panel.
        CutCase{"a picture under its own cover", {{0, 0, 1000, 2000}, {100, 200, 800, 600}}, 2, {100, 200, 800, 600},
                false, 0},
        // A text drawn after the panel is drawn whole.
        CutCase{"text after the last cover", {{100, 200, 800, 600}}, 1, {150, 250, 300, 40}, false, 0},
        // A text between the background and the panel, half under it.
        CutCase{"text half under a later panel", {{0, 0, 1000, 2000}, {100, 200, 800, 600}}, 1, {0, 300, 200, 40},
                true, 100 * 40},
        // Two later panels, the copy running under both and between them.
        CutCase{"under two panels", {{}, {0, 0, 100, 100}, {0, 150, 100, 100}}, 1, {0, 0, 100, 250}, true, 100 * 50},
        // Wholly hidden: nothing left to draw.
        CutCase{"wholly hidden", {{}, {0, 0, 500, 500}}, 1, {10, 10, 100, 100}, true, 0},
        // Too small to be worth cutting around: never laid.
        CutCase{"small covers are not laid", {{}, {0, 0, 20, 20}}, 1, {0, 0, 100, 100}, false, 0}),
    [](const auto& p) {
        std::string n = p.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A w × h picture, opaque in its middle, with a translucent rim `rim`
// pixels wide whose colour differs from the middle's.
std::string writePanelImage(const tktest::TempDir& dir, const std::string& name, int w, int h, int rim) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = x < rim || y < rim || x >= w - rim || y >= h - rim;
            auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
            *p = edge ? SDL_MapRGBA(s->format, 90, Uint8(x % 256), 40, Uint8(60 + (x + y) % 150))
                      : SDL_MapRGBA(s->format, Uint8(200 + y % 50), 230, Uint8(x % 200), 255);
        }
    std::string path = dir.file(name);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// The frame drawn straight through the renderer, with no planning pass:
// everything drawn, nothing left out.
std::vector<Uint8> drawnWhole(TestDriver& drive, Scene& scene) {
    Renderer* r = drive.director().renderer();
    r->beginFrame();
    r->clear({0, 0, 0, 255});
    scene.visit(*r, Affine::identity(), 255);
    r->endFrame();
    return tktest::frameBytes(drive.director());
}

std::vector<Uint8> drawnByTheDirector(TestDriver& drive) {
    drive.director().requestRedraw();
    drive.frame();
    return tktest::frameBytes(drive.director());
}

// A background under panels: one at a fraction of a pixel (copied in two
// halves), one cut by a clip, with text and translucent pictures beneath
// and above them.
std::shared_ptr<Scene> panelsOverABackground(Runtime& runtime, const tktest::TempDir& dir) {
    std::string backdrop = tktest::writeMarkerImage(dir, "b.png", 300, 200, {220, 30, 30}, {30, 30, 220}, {30, 200, 30});
    std::string panel = writePanelImage(dir, "p.png", 260, 180, 12);
    auto scene = Scene::create();
    auto back = Sprite::create(runtime, backdrop);
    back->setScale(3.2f);
    back->setPosition(480, 320);
    scene->addChild(back);
    auto under = Label::createWithTTF(runtime, "Text under the panel", "", 40);
    under->setPosition(300, 420);
    scene->addChild(under);
    auto glassUnder = Sprite::create(runtime, panel);
    glassUnder->setOpacity(120);
    glassUnder->setPosition(330, 380);
    scene->addChild(glassUnder);
    auto first = Sprite::create(runtime, panel);
    first->setScale(1.37f);
    first->setPosition(300.4f, 400.3f);
    scene->addChild(first);
    auto over = Label::createWithTTF(runtime, "Text over it", "", 36);
    over->setColor({40, 40, 40});
    over->setPosition(300, 400);
    scene->addChild(over);
    auto view = ScrollView::create();
    view->setContentSize({300, 150});
    view->setInnerContainerSize({300, 150});
    view->setPosition(560, 60);
    auto clipped = Sprite::create(runtime, panel);
    clipped->setScale(1.5f);
    clipped->setPosition(200, 100);
    view->addChild(clipped);
    scene->addChild(view);
    auto faded = Sprite::create(runtime, panel);
    faded->setOpacity(200);  // modulated: replaces nothing
    faded->setPosition(760, 480);
    scene->addChild(faded);
    auto afterFaded = Sprite::create(runtime, backdrop);
    afterFaded->setScale(0.4f);
    afterFaded->setPosition(760, 480);
    scene->addChild(afterFaded);
    return scene;
}

struct FrameCase {
    const char* name;
    bool direct;  // copies written straight into the target, or through SDL
    Vec2 moved;   // the scene moved by this, in design units
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class CoversFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CoversFrame, IsTheSameFrameAsOneDrawnWithNothingLeftOut) {
    const FrameCase& c = GetParam();
    tktest::TempDir dir;
    TestDriver drive(960, 640);
    tktest::useShippedAssets(drive.runtime());
    auto scene = panelsOverABackground(drive.runtime(), dir);
    drive.run(scene);
    if (!c.direct) drive.director().renderer()->drawInto(nullptr);
    // Moved after their first frame, pictures keep the size they were
    // first copied at and may land a row or a column off it: in two halves.
    (void)drawnByTheDirector(drive);
    for (auto& child : scene->getChildren()) child->setPosition(child->getPosition() + c.moved);

    std::vector<Uint8> planned = drawnByTheDirector(drive);
    std::size_t leftOut = drive.director().renderer()->pixelsLeftOut();
    std::vector<Uint8> whole = drawnWhole(drive, *scene);
    ASSERT_FALSE(planned.empty());
    ASSERT_EQ(planned.size(), whole.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < planned.size(); ++i) differing += planned[i] != whole[i];
    EXPECT_EQ(differing, 0u) << c.name;
    // Not a frame that left nothing out, which any drawing would match.
    EXPECT_GT(leftOut, std::size_t(100000)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CoversFrame,
                         ::testing::Values(FrameCase{"direct", true, {0, 0}},
                                           FrameCase{"through_sdl", false, {0, 0}},
                                           FrameCase{"direct_moved_by_a_fraction", true, {0.37f, -0.61f}},
                                           FrameCase{"direct_moved_the_other_way", true, {-0.45f, 0.29f}},
                                           FrameCase{"through_sdl_moved_by_a_fraction", false, {0.37f, -0.61f}},
                                           FrameCase{"through_sdl_moved_the_other_way", false, {-0.45f, 0.29f}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
