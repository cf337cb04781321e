// The frame loop: drawing only when something changed, timers and actions at
// the frame pace, and background/foreground keeping the running scene.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Support.h"
#include "toolkit/Action.h"
#include "toolkit/Button.h"
#include "toolkit/Layer.h"
#include "toolkit/Sprite.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

// The frame count is the evidence here: it must stand still while the clock runs on, and move by
// one after one change.
TEST(Director, StaticSceneIsNotRedrawnUntilSomethingChanges) {
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto box = ColorLayer::create({200, 100, 100, 255}, 100, 100);
    scene->addChild(box);
    drive.run(scene);
    drive.frame();
    // Read only after the first frame, so the presentation that shows the new scene is not counted
    // as a redraw.
    auto presented = drive.director().framesPresented();
    drive.advance(5);
    EXPECT_EQ(drive.director().framesPresented(), presented);
    EXPECT_FALSE(drive.director().needsFrames());
    box->setPosition(10, 0);
    // The move alone asks for a frame, before any frame has run. The next frame then adds exactly
    // one presentation.
    EXPECT_TRUE(drive.director().needsFrames());
    drive.frame();
    EXPECT_EQ(drive.director().framesPresented(), presented + 1);
}

TEST(Director, TimersFireAtTheirIntervalAndDieWithTheirNode) {
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto node = Node::create();
    scene->addChild(node);
    drive.run(scene);
    int ticks = 0;
    // A tick can only fall on a frame, so 0.5 s at an interval of 0.1 s gives 5 ticks give or take
    // one.
    node->schedule([&](float) { ++ticks; }, 0.1f, "press");
    drive.advance(0.5);
    EXPECT_NEAR(ticks, 5, 1);
    // A live timer keeps the loop asking for frames even though nothing visible changes.
    EXPECT_TRUE(drive.director().needsFrames());
    // Both references have to go: this takes the node out of the scene, and the reset below drops
    // the test's own. A surviving timer would add about five ticks in the next half second.
    node->removeFromParent();
    node.reset();
    int before = ticks;
    drive.advance(0.5);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(drive.director().needsFrames());
}

TEST(Director, MoveAndFadeReachTheirTargetsInTheirDuration) {
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto node = Node::create();
    scene->addChild(node);
    drive.run(scene);
    // The start is set before the action runs, so the move covers 400 units in 0.3 s. At a steady
    // pace it stands near -400 + 400 * 0.14 / 0.3 = -213 after 0.14 s, well short of the -100
    // checked.
    node->setPosition(-400, 0);
    node->runAction(MoveTo::create(0.3f, {0, 0}));
    node->runAction(FadeTo::create(0.15f, 175));
    drive.advance(0.14);
    EXPECT_LT(node->getPositionX(), -100);
    // This brings the total to 0.34 s, past both durations. The comparisons that follow are exact,
    // so the last step must set the target itself and not a value near it.
    drive.advance(0.2);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->getOpacity(), 175);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    node->runAction(MoveTo::create(1, {500, 0}));
    // Stopped before any frame has run, the move must leave no trace. The second that follows
    // would have been enough to reach 500.
    node->stopAllActions();
    drive.advance(1);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST(Director, BackgroundStopsFramesAndForegroundResumesTheSameScene) {
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto node = Node::create();
    scene->addChild(node);
    drive.run(scene);
    node->runAction(MoveTo::create(1, {100, 0}));
    drive.advance(0.5);
    Vec2 half = node->getPosition();
    drive.director().stopAnimation();
    // Three seconds is longer than the whole move, so any time leaking into the paused scene would
    // show as a changed position.
    drive.advance(3);
    EXPECT_EQ(node->getPosition(), half);
    EXPECT_FALSE(drive.director().needsFrames());
    drive.director().startAnimation();
    EXPECT_EQ(drive.director().runningScene(), scene);
    // The 0.5 s before the pause and these 0.6 s cover the one-second move, so arriving at 100
    // shows that the action survived the pause.
    drive.advance(0.6);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST(Director, VisibleHeightFollowsTheSurfaceAtFixedWidth) {
    struct Case { int w, h; float visibleH; };
    // The expected height is h * 960 / w: 2340 * 960 / 1080 = 2080, and 320 * 960 / 480 = 640.
    for (Case c : {Case{960, 640, 640}, Case{1080, 2340, 2080}, Case{480, 320, 640}}) {
        TestDriver drive(c.w, c.h);
        EXPECT_FLOAT_EQ(drive.director().visibleSize().width, 960);
        EXPECT_FLOAT_EQ(drive.director().visibleSize().height, c.visibleH);
    }
}

// The bounding box of the captured pixels close to `c`; empty when none.
SDL_Rect drawnBox(Director& d, Color3B c) {
    // Each call takes a fresh capture and frees it before returning; the loop reads it as three
    // bytes per pixel.
    SDL_Surface* shot = d.capture();
    // The box starts inside out, so the first match sets all four edges, and x1 still at -1
    // afterwards means nothing matched.
    int x0 = shot->w, y0 = shot->h, x1 = -1, y1 = -1;
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x) {
            // Rows are stepped by the pitch, which is in bytes and may be larger than three times
            // the width.
            auto* p = static_cast<Uint8*>(shot->pixels) + y * shot->pitch + x * 3;
            if (!tktest::near({p[0], p[1], p[2]}, c, 12)) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    SDL_FreeSurface(shot);
    // The far edges are inclusive, hence the + 1: matches from column 10 to 19 are 10 wide.
    return x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

TEST(Director, AResizedSurfaceKeepsTheLayoutWholeAndClicksLandOnWhatIsDrawn) {
    struct Case { const char* name; int w, h; };
    const Case cases[] = {{"squarer", 800, 900}, {"veryWide", 2000, 300}, {"veryNarrow", 200, 1600},
                          {"tiny", 90, 120}, {"larger", 1620, 3510}};
    constexpr Color3B kBars{70, 40, 60}, kGround{240, 230, 220}, kMark{200, 0, 0};
    for (const Case& c : cases) {
        // Starting at 540 x 1170 fixes the layout at 960 x 2080, since 1170 * 960 / 540 = 2080.
        // The later resize has to keep that size and fit it into the new surface.
        TestDriver drive(540, 1170);
        tktest::TempDir dir;
        tktest::useShippedAssets(drive.runtime());
        std::string image = tktest::writeMarkerImage(dir, "b.png", 120, 80, kMark, kMark, kMark);
        Director& d = drive.director();
        d.setLetterboxColor({kBars.r, kBars.g, kBars.b, 255});
        auto scene = Scene::create();
        scene->addChild(ColorLayer::create({kGround.r, kGround.g, kGround.b, 255}, 960, 2080));
        auto button = Button::create(drive.runtime(), image);
        int taps = 0;
        // Adds one only when the touch ends on the button, so a complete tap counts once however
        // many phases it reports.
        button->onTouch = [&](Button&, TouchPhase p) { taps += p == TouchPhase::Ended; };
        button->setPosition(800, 1900);  // near the top right corner
        scene->addChild(button);
        drive.run(scene);

        drive.resize(c.w, c.h);
        EXPECT_EQ(d.visibleSize(), Size(960, 2080)) << c.name;
        const Rect& view = d.viewport().pixels;
        // The whole visible area fits the surface, centred, as large as it can.
        EXPECT_LE(view.size.width, c.w) << c.name;
        EXPECT_LE(view.size.height, c.h) << c.name;
        // At least one side must fill the surface to within a pixel. At 800 x 900 the height
        // decides: 900 / 2080 is the smaller scale, the picture is about 415 wide, and some 192
        // pixels are left on either side.
        EXPECT_TRUE(std::fabs(view.size.width - c.w) <= 1 || std::fabs(view.size.height - c.h) <= 1) << c.name;
        EXPECT_NEAR(view.size.width / view.size.height, 960.f / 2080.f, 0.02f) << c.name;
        EXPECT_NEAR(view.minX(), c.w - view.maxX(), 1) << c.name;

        // The button is looked up in the captured pixels rather than computed from its position,
        // so the tap tests that drawing and hit testing use the same mapping.
        SDL_Rect drawn = drawnBox(d, kMark);
        ASSERT_GT(drawn.w, 0) << c.name;
        drive.tapPixel(drawn.x + drawn.w / 2.f, drawn.y + drawn.h / 2.f);
        EXPECT_EQ(taps, 1) << c.name << ": the click on the drawn button missed it";
        // Beside the picture are the bars, and a click there reaches nothing.
        if (view.minX() >= 2) {
            // Half the left margin is a point inside the bar, which is why the margin must be at
            // least two pixels. The larger case has the layout's own proportions and so has no
            // bars to click.
            drive.tapPixel(view.minX() / 2, c.h / 2.f);
            // pixelAt takes a design position, so the surface's corner pixel is converted first.
            EXPECT_TRUE(tktest::near(tktest::pixelAt(d, d.pixelsToDesign(0, 0)), kBars, 2)) << c.name;
        }
        EXPECT_EQ(taps, 1) << c.name;
    }
}

TEST(Director, ALetterboxedFrameKeepsItsBarsAndClearsWhatItsPictureLeaves) {
    constexpr Color3B kBars{70, 40, 60}, kPicture{30, 120, 200}, kBlack{0, 0, 0};
    TestDriver drive(960, 640);
    tktest::TempDir dir;
    Director& d = drive.director();
    d.setLetterboxColor({kBars.r, kBars.g, kBars.b, 255});
    // An opaque picture as large as the visible area: drawn first, it
    // replaces every pixel of it.
    auto scene = Scene::create();
    auto picture = Sprite::create(drive.runtime(), tktest::writeMarkerImage(dir, "p.png", 960, 640, kPicture, kPicture, kPicture));
    picture->setPosition(480, 320);
    scene->addChild(picture);
    drive.run(scene);
    // The layout stays 960 x 640, so the picture keeps its full width and (900 - 640) / 2 = 130
    // rows are left above and below.
    drive.resize(960, 900);  // bars above and below
    const Rect& view = d.viewport().pixels;
    ASSERT_GE(view.minY(), 2);
    // The colour of the surface's pixel at column x, row y.
    auto at = [&](float x, float y) {
        // The colour is copied out before the surface is freed. Every call captures again, so it
        // sees the state after the latest frame.
        SDL_Surface* shot = d.capture();
        auto* p = static_cast<Uint8*>(shot->pixels) + int(y) * shot->pitch + int(x) * 3;
        Color3B c{p[0], p[1], p[2]};
        SDL_FreeSurface(shot);
        return c;
    };
    EXPECT_EQ(at(480, view.minY() / 2), kBars);
    EXPECT_EQ(at(480, 450), kPicture);
    // Moved half out of view, it leaves black behind, and the bars stay.
    picture->setPosition(480 + 480, 320);
    drive.frame();
    // Centred at x = 960 and 960 wide, the picture now begins at column 480: column 200 is
    // uncovered and column 700 still covered.
    EXPECT_EQ(at(200, 450), kBlack);
    EXPECT_EQ(at(700, 450), kPicture);
    // The middle of the lower bar, at 770 + 65 = 835. Moving the picture must not have cleared it
    // to black.
    EXPECT_EQ(at(480, view.maxY() + view.minY() / 2), kBars);
}

TEST(Director, LifecycleHooksRunInOrderAndEntryFinishesOnce) {
    struct Probe : Node {
        // Has to be set before the node is added, because entering a running scene calls the hooks
        // at once.
        std::vector<std::string>* log;
        void onEnter() override { log->push_back("enter"); }
        void onEnterTransitionDidFinish() override { log->push_back("finished"); }
        void onExit() override { log->push_back("exit"); }
    };
    // Declared before the driver and the nodes, so it is destroyed after them and outlives
    // whatever hook might still write to it.
    std::vector<std::string> log;
    TestDriver drive(960, 640);
    auto scene = Scene::create();
    auto probe = std::make_shared<Probe>();
    probe->log = &log;
    scene->addChild(probe);
    drive.run(scene);
    // More frames pass here so that a second "finished" from the same entry would show up in the
    // log.
    drive.advance(0.2);
    auto late = std::make_shared<Probe>();
    late->log = &log;
    scene->addChild(late);  // added to a running tree: enters at once
    drive.run(Scene::create());
    // The two nodes write the same words, so the log proves one exit for each but not which of
    // them left first.
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "finished", "enter", "finished", "exit", "exit"}));
}

}  // namespace

namespace {

// The HTTP worker hands replies over while the UI thread sets and clears the
// host's wake hook (a loop starting and ending): every task arrives, and the
// hook is never called while it is being replaced (ThreadSanitizer sees it).
TEST(Director, TasksFromAnotherThreadArriveWhileTheWakeHookChanges) {
    TestDriver drive(960, 640);
    Director& director = drive.director();
    // Atomic because the hook may be called on the worker's thread. The plain counter below is
    // enough for the tasks, which run on the UI thread.
    std::atomic<int> woken{0};
    int ran = 0;
    constexpr int kTasks = 2000;
    std::thread worker([&] {
        for (int i = 0; i < kTasks; ++i) director.runOnUiThread([&] { ++ran; });
    });
    for (int i = 0; i < 200; ++i) {
        director.setWakeHook([&] { ++woken; });
        director.setWakeHook({});
    }
    // Joined before the frame, so all 2000 tasks are queued by then and a single frame must run
    // every one. How often the hook was called depends on thread timing, so that count has no
    // expected value.
    worker.join();
    drive.frame();
    EXPECT_EQ(ran, kTasks);
}

}  // namespace
