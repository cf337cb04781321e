// Copies written straight into an offscreen target against the same frame
// drawn through SDL's software renderer alone: tinted and faded text,
// translucent pictures, a clip and the target's edges cut them, and every
// pixel must be the same.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "Support.h"
#include "toolkit/Label.h"
#include "toolkit/Layer.h"
#include "toolkit/Renderer.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Sprite.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

// A w × h picture whose alpha climbs from left to right and whose colour
// changes down its rows: every alpha, over what lies beneath.
std::string writeTranslucentImage(const tktest::TempDir& dir, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
            *p = SDL_MapRGBA(s->format, Uint8(40 + y * 3), Uint8(200 - x), Uint8(x * 2), Uint8(x * 255 / (w - 1)));
        }
    std::string path = dir.file("translucent.png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

std::vector<Uint8> frameOf(TestDriver& drive) {
    drive.director().requestRedraw();
    drive.frame();
    return tktest::frameBytes(drive.director());
}

// Tinted and faded text, translucent pictures, a clip and the target's
// edges: everything a direct copy handles.
void showEverything(TestDriver& drive, const std::string& marker, const std::string& translucent) {
    tktest::useShippedAssets(drive.runtime());
    auto scene = Scene::create();
    auto backdrop = Sprite::create(drive.runtime(), marker);
    backdrop->setScale(3.2f);
    backdrop->setPosition(480, 320);
    scene->addChild(backdrop);

    struct TextCase {
        const char* text;
        Color3B colour;
        std::uint8_t opacity;
        Vec2 at;
    } texts[] = {
        {"White text, plain", {255, 255, 255}, 255, {300, 560}},
        {"Dark tinted text", {46, 46, 46}, 255, {300, 500}},
        {"Red text, faded", {172, 30, 70}, 120, {300, 440}},
        {"Off the left edge", {70, 66, 148}, 255, {20, 380}},
        {"Off the top edge", {0, 0, 0}, 200, {700, 635}},
    };
    for (const auto& t : texts) {
        auto label = Label::createWithTTF(drive.runtime(), t.text, "", 40);
        label->setColor(t.colour);
        label->setOpacity(t.opacity);
        label->setPosition(t.at);
        scene->addChild(label);
    }
    for (std::uint8_t opacity : {std::uint8_t(255), std::uint8_t(90)}) {
        auto glass = Sprite::create(drive.runtime(), translucent);
        glass->setOpacity(opacity);
        glass->setPosition(opacity == 255 ? 700 : 820, 200);
        scene->addChild(glass);
    }
    // A clip that cuts a tinted label and a translucent picture in half.
    auto view = ScrollView::create();
    view->setContentSize({300, 100});
    view->setInnerContainerSize({300, 100});
    view->setPosition(100, 100);
    auto clipped = Label::createWithTTF(drive.runtime(), "Clipped, tinted text", "", 40);
    clipped->setColor({30, 120, 60});
    clipped->setPosition(300, 50);
    view->addChild(clipped);
    auto clippedGlass = Sprite::create(drive.runtime(), translucent);
    clippedGlass->setPosition(10, 90);
    view->addChild(clippedGlass);
    scene->addChild(view);
    drive.run(scene);
}

TEST(DirectCopy, DrawsTheSameFrameAsSdlsSoftwareRenderer) {
    tktest::TempDir dir;
    std::string marker = tktest::writeMarkerImage(dir, "m.png", 300, 200, {220, 30, 30}, {30, 30, 220}, {30, 200, 30});
    std::string translucent = writeTranslucentImage(dir, 128, 60);
    TestDriver drive(960, 640);
    showEverything(drive, marker, translucent);

    std::vector<Uint8> direct = frameOf(drive);
    ASSERT_FALSE(direct.empty());
    Renderer* renderer = drive.director().renderer();
    ASSERT_NE(renderer, nullptr);
    renderer->drawInto(nullptr);
    std::vector<Uint8> throughSdl = frameOf(drive);
    ASSERT_EQ(direct.size(), throughSdl.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) differing += direct[i] != throughSdl[i];
    EXPECT_EQ(differing, 0u);
    // Not a plain frame that any drawing would match: text and pictures
    // show over the backdrop's colours.
    std::set<Uint32> colours;
    for (std::size_t i = 0; i + 2 < direct.size(); i += 3)
        colours.insert(Uint32(direct[i]) << 16 | Uint32(direct[i + 1]) << 8 | direct[i + 2]);
    EXPECT_GT(colours.size(), 500u);
    if (const char* keep = std::getenv("NM_KEEP_SHOT")) (void)drive.screenshot(keep);  // to look at it
}

TEST(DirectCopy, LeavesCopiesToSdlWhenSdlMovesOrScalesThem) {
    tktest::TempDir dir;
    std::string marker = tktest::writeMarkerImage(dir, "m.png", 300, 200, {220, 30, 30}, {30, 30, 220}, {30, 200, 30});
    std::string translucent = writeTranslucentImage(dir, 128, 60);
    TestDriver drive(960, 640);
    showEverything(drive, marker, translucent);
    SDL_Renderer* sdl = drive.director().renderer()->sdl();
    SDL_Rect moved{40, 30, 900, 600};
    SDL_RenderSetViewport(sdl, &moved);
    std::vector<Uint8> direct = frameOf(drive);
    drive.director().renderer()->drawInto(nullptr);
    std::vector<Uint8> throughSdl = frameOf(drive);
    ASSERT_FALSE(direct.empty());
    EXPECT_TRUE(direct == throughSdl);
}

}  // namespace
