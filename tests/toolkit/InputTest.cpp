// How touches and keys reach controls: transformed hit-testing, menus,
// buttons under scroll views, edit boxes and the modal message box.
#include <gtest/gtest.h>

#include "Support.h"
#include "toolkit/Button.h"
#include "toolkit/EditBox.h"
#include "toolkit/Layer.h"
#include "toolkit/Menu.h"
#include "toolkit/MessageBox.h"
#include "toolkit/ScrollView.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

// Shared ground for the input tests below, which use it under several alias names so that they are
// reported as separate suites. The runtime and the temporary directory are members, so they
// outlive the TestDriver that each test creates as a local on top of them.
struct Fixture : ::testing::Test {
    tk::Runtime runtime;
    tktest::TempDir dir;
    std::string image;
    // Runs before each test body, so the 200 × 100 picture exists before a control is created from
    // it.
    void SetUp() override {
        image = tktest::writeMarkerImage(dir, "b.png", 200, 100, {200, 0, 0}, {0, 0, 200}, {0, 200, 0});
        tktest::useShippedAssets(runtime);
    }
};

using MenuInput = Fixture;

// Hit-testing must go through the item's whole transform. Stretched, the item covers x 240 to 720
// and y 250 to 350; unstretched it would cover x 380 to 580, so the first tap at 250 would miss.
TEST_F(MenuInput, ItemRotatedAndStretchedIsHitWhereItIsDrawn) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto menu = Menu::create();
    auto item = MenuItemSprite::create(runtime, image);
    int activated = 0;
    item->onActivate = [&](MenuItem&) { ++activated; };
    item->setRotation(180);
    item->setScaleX(2.4f);  // 480 wide, 100 high, centred at (480, 300)
    item->setPosition(480, 300);
    menu->addChild(item);
    scene->addChild(menu);
    drive.run(scene);

    drive.tap(250, 300);  // inside only because of the stretch
    EXPECT_EQ(activated, 1);
    drive.tap(480, 355);  // just above its top edge
    EXPECT_EQ(activated, 1);
    // Near the lower right corner on screen, which the half turn maps to the upper left of the
    // picture: 220 / 2.4 is about 92 left of its centre and 40 above it, or roughly (8, 90) in the
    // item's own space.
    drive.tap(700, 260);
    EXPECT_EQ(activated, 2);
}

TEST_F(MenuInput, ReleasingOutsideTheItemDoesNotActivateIt) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto menu = Menu::create();
    auto item = MenuItemSprite::create(runtime, image);
    int activated = 0;
    item->onActivate = [&](MenuItem&) { ++activated; };
    item->setPosition(480, 300);
    menu->addChild(item);
    scene->addChild(menu);
    drive.run(scene);
    // Pressed at the centre and released at y 500, well above the item's top edge at 350. The
    // release must clear the selection as well as skip the handler.
    drive.drag(480, 300, 480, 500);
    EXPECT_EQ(activated, 0);
    EXPECT_FALSE(item->isSelected());
}

// Two separate cases share one counter: first an ancestor is hidden while the item itself is
// visible, then the item alone is hidden.
TEST_F(MenuInput, HiddenItemsAndHiddenMenusTakeNoTouches) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto parent = Layer::create();
    auto menu = Menu::create();
    auto item = MenuItemSprite::create(runtime, image);
    int activated = 0;
    item->onActivate = [&](MenuItem&) { ++activated; };
    item->setPosition(480, 300);
    menu->addChild(item);
    parent->addChild(menu);
    scene->addChild(parent);
    drive.run(scene);
    parent->setVisible(false);
    drive.tap(480, 300);
    // The item is hidden before its parent is shown again, so the second tap tests the item's own
    // flag.
    item->setVisible(false);
    parent->setVisible(true);
    drive.tap(480, 300);
    EXPECT_EQ(activated, 0);
}

TEST_F(MenuInput, ReplacingTheSceneFromAHandlerHappensAfterItReturns) {
    TestDriver drive(runtime, 960, 640);
    auto first = Scene::create();
    // Watches the old scene without keeping it alive, which lets the test see when it is released.
    std::weak_ptr<Scene> firstWeak = first;
    auto menu = Menu::create();
    auto item = MenuItemSprite::create(runtime, image);
    auto second = Scene::create();
    bool stillRunningInside = false;
    item->onActivate = [&](MenuItem& self) {
        // The handler belongs to an item in the scene being replaced. Were the swap made on the
        // spot, the item and the function now running could be destroyed beneath it, so the
        // director has to hold the change back until the handler returns.
        drive.director().replaceScene(second);
        // The handler's own scene is intact until it returns.
        stillRunningInside = self.isRunning() && drive.director().runningScene() == firstWeak.lock();
        // Touches the item after the request to show that it can still be used.
        self.setOpacity(100);
    };
    item->setPosition(480, 300);
    menu->addChild(item);
    first->addChild(menu);
    drive.run(first);
    // The test's own references are dropped so that they cannot keep the old scene alive; with one
    // left, the expired() check at the end would fail.
    first.reset();
    menu.reset();
    item.reset();
    drive.tap(480, 300);
    EXPECT_TRUE(stillRunningInside);
    EXPECT_EQ(drive.director().runningScene(), second);
    EXPECT_TRUE(firstWeak.expired());  // the old screen is released
}

TEST_F(MenuInput, AHandlerThatRemovesItsOwnMenuRunsToItsEndAndTheMenuGoesAfterTheFrame) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto menu = Menu::create();
    auto item = MenuItemSprite::create(runtime, image);
    // The handler reaches the menu through a weak pointer. A captured shared pointer would make
    // the menu own an item whose handler owns the menu, and neither would be released.
    std::weak_ptr<Menu> weakMenu = menu;
    bool aliveAfterRemoval = false;
    item->onActivate = [&](MenuItem& self) {
        weakMenu.lock()->removeFromParent();
        // The pointer locked on the line above is gone by now, so a menu that has not expired is
        // being held by something other than this handler. The item already counts as not running,
        // since removal from the tree takes effect at once.
        aliveAfterRemoval = !weakMenu.expired() && !self.isRunning();
    };
    item->setPosition(480, 300);
    menu->addChild(item);
    scene->addChild(menu);
    drive.run(scene);
    menu.reset();
    item.reset();
    // Touches go straight to the director, so the frame that releases the menu is the explicit one
    // below and the state before it can be checked.
    drive.director().touchBegan({480, 300});
    drive.director().touchEnded({480, 300});
    EXPECT_TRUE(aliveAfterRemoval);   // out of the tree at once, but not yet destroyed
    EXPECT_FALSE(weakMenu.expired());
    drive.frame();
    EXPECT_TRUE(weakMenu.expired());  // released at the end of the frame
}

using KeyInput = Fixture;

TEST_F(KeyInput, TheTopmostListenerThatHandlesAKeyIsTheOnlyOneToSeeIt) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto panel = Node::create();
    std::vector<std::string> seen;
    bool panelOpen = true;
    // Adds a listener that records its name before answering whether it handled the key. The
    // listener outlives this call, so it copies `name` and `handles` and refers to the test's
    // `seen`.
    auto listen = [&](Node& node, const char* name, std::function<bool()> handles) {
        auto l = std::make_shared<KeyListener>();
        l->onReleased = [&seen, name, handles](KeyCode) {
            seen.push_back(name);
            return handles();
        };
        node.addKeyListener(l);
    };
    listen(*scene, "screen", [] { return true; });
    // A panel drawn above the screen closes on the back key and keeps it.
    listen(*panel, "panel", [&] {
        // Returns the state from before the press: the first press finds the panel open, closes it
        // and reports the key as handled; the second finds it closed and lets the key pass on.
        bool was = panelOpen;
        panelOpen = false;
        return was;
    });
    // The order of 5 puts the panel above the scene, so its listener is asked first although the
    // scene's was added earlier.
    scene->addChild(panel, 5);
    drive.run(scene);
    drive.back();
    EXPECT_EQ(seen, (std::vector<std::string>{"panel"}));
    drive.back();  // closed now: it lets the key through
    // The list accumulates over both presses: the first adds one entry, the second adds the panel,
    // which declines, and then the screen.
    EXPECT_EQ(seen, (std::vector<std::string>{"panel", "panel", "screen"}));
}

using ButtonInput = Fixture;

TEST_F(ButtonInput, ReportsEveryPhaseAndCancelsWhenReleasedOutside) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto button = Button::create(runtime, image);
    std::vector<TouchPhase> phases;
    button->onTouch = [&](Button&, TouchPhase p) { phases.push_back(p); };
    button->setPosition(480, 300);
    scene->addChild(button);
    drive.run(scene);
    drive.tap(480, 300);
    // An exact match: a tap without movement must report no phase between these two. It is an
    // ASSERT because the drag below builds on a working tap.
    ASSERT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
    phases.clear();
    drive.drag(480, 300, 900, 600, 2);
    // Just the first and last phases are checked, since a drag in steps may report moves in
    // between.
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    EXPECT_EQ(phases.back(), TouchPhase::Cancelled);
}

// Disabling must change both the look and the touch handling, and enabling must undo it. The last
// tap, at the same point as the refused one, shows that the point was right and the disabled state
// was what blocked it.
TEST_F(ButtonInput, ADisabledButtonShowsItsDisabledImageAndTakesNoTouch) {
    TestDriver drive(runtime, 960, 640);
    std::string grey = tktest::writeMarkerImage(dir, "grey.png", 200, 100, {90, 90, 90}, {90, 90, 90}, {90, 90, 90});
    auto scene = Scene::create();
    auto button = Button::create(runtime, image, {}, grey);
    ASSERT_TRUE(button);
    int began = 0;
    button->onTouch = [&](Button&, TouchPhase p) { began += p == TouchPhase::Began; };
    button->setPosition(480, 320);
    scene->addChild(button);
    drive.run(scene);
    // The sample lies 50 left of the centre and 20 below it, in the part of the marker picture
    // drawn in its first colour.
    EXPECT_TRUE(tktest::near(tktest::pixelAt(drive.director(), {430, 300}), {200, 0, 0}));
    button->setTouchEnabled(false);
    // The new image reaches the screen when a frame is drawn, so one is needed before the pixel is
    // read.
    drive.frame();
    EXPECT_TRUE(tktest::near(tktest::pixelAt(drive.director(), {430, 300}), {90, 90, 90}));
    drive.tap(480, 320);
    EXPECT_EQ(began, 0);
    button->setTouchEnabled(true);
    drive.tap(480, 320);
    EXPECT_EQ(began, 1);
}

// A touch that starts on a row belongs to the row until it turns into a scroll; then the list
// moves and the row is told that the touch was cancelled, so that scrolling does not count as a
// tap.
TEST_F(ButtonInput, RowInsideAScrollViewScrollsTheListAndIsCancelled) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto list = ScrollView::create();
    list->setContentSize(Size(960, 640));
    list->setInnerContainerSize(Size(960, 1600));
    auto row = Button::create(runtime, image);
    // Lets the list behind the row receive the touch too; a row that swallowed it would leave the
    // list unable to scroll.
    row->setSwallowTouches(false);
    std::vector<TouchPhase> phases;
    row->onTouch = [&](Button&, TouchPhase p) { phases.push_back(p); };
    row->setPosition(480, 1500);  // near the top of the content, visible at the start
    list->addChild(row);
    scene->addChild(list);
    drive.run(scene);
    float before = list->scrollY();
    // The middle of the 200 × 100 row in world coordinates. With the top of the 1600-high content
    // shown in a 640-high view, content y 1500 appears at 1500 - 960 = 540.
    Vec2 at = row->convertToWorldSpace({100, 50});
    drive.drag(at.x, at.y, at.x, at.y + 300, 10);
    // scrollY grows as the content moves up. The check asks for more than 200 of the 300 dragged,
    // leaving room for the distance it takes to recognise a scroll.
    EXPECT_GT(list->scrollY(), before + 200);
    EXPECT_EQ(phases.front(), TouchPhase::Began);
    EXPECT_EQ(phases.back(), TouchPhase::Cancelled);
    EXPECT_EQ(std::count(phases.begin(), phases.end(), TouchPhase::Ended), 0);
}

// A drag may pull the content past its end and it springs back afterwards, whereas the wheel stops
// exactly at the end. scrollY is 0 at the bottom and lowest at the top, so pulling past the top
// makes it smaller still.
TEST_F(ButtonInput, ScrollViewBouncesBackPastItsEnds) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto list = ScrollView::create();
    list->setContentSize(Size(960, 640));
    list->setInnerContainerSize(Size(960, 1000));
    scene->addChild(list);
    drive.run(scene);
    float top = list->scrollY();
    drive.drag(480, 300, 480, 100, 10);  // pull down past the top
    EXPECT_LT(list->scrollY(), top);
    // Gives the bounce time to finish before the resting position is compared.
    drive.advance(2);
    EXPECT_FLOAT_EQ(list->scrollY(), top);
    drive.wheel(480, 300, -100);  // far down: clamps at the bottom
    EXPECT_FLOAT_EQ(list->scrollY(), 0);
}

TEST_F(ButtonInput, RowScrolledOutOfTheViewTakesNoTap) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto list = ScrollView::create();
    list->setContentSize(Size(960, 300));
    list->setPosition(0, 340);
    list->setInnerContainerSize(Size(960, 900));
    auto row = Button::create(runtime, image);
    int taps = 0;
    row->onTouch = [&](Button&, TouchPhase p) { taps += p == TouchPhase::Ended; };
    // The view spans y 340 to 640 and shows the top 300 of 900, so content y 100 lands at 340 +
    // 100 - 600 = -160.
    row->setPosition(480, 100);  // content y 100 with the top shown: below the view
    list->addChild(row);
    scene->addChild(list);
    drive.run(scene);
    Vec2 at = row->convertToWorldSpace({100, 50});
    // Guards the setup: if the row were inside the view, a tap reaching it would say nothing about
    // clipping.
    ASSERT_LT(at.y, 340);
    drive.tap(at.x, at.y);
    EXPECT_EQ(taps, 0);
}

using EditInput = Fixture;

// One typing scenario: the `typed` pieces are entered in order into the same box, and `expected`
// is the text left after the last of them.
struct EditCase {
    const char* name;
    InputMode mode;
    int maxLength;
    std::vector<std::string> typed;
    std::string expected;
};

// Adds parameters through WithParamInterface because Fixture already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class EditBoxTyping : public Fixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditBoxTyping, KeepsWhatTheModeAndLengthAllow) {
    const auto& c = GetParam();
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto box = EditBox::create(runtime, Size(900, 100), image);
    box->setInputMode(c.mode);
    box->setMaxLength(c.maxLength);
    box->setPosition(480, 320);
    scene->addChild(box);
    drive.run(scene);
    // Typing goes to a box that is being edited, so the tap must come first, and the ASSERT stops
    // the test if editing did not begin.
    drive.tap(480, 320);
    ASSERT_TRUE(box->isEditing());
    for (auto& t : c.typed) drive.type(t);
    EXPECT_EQ(box->getText(), c.expected) << c.name;
}

// The numeric case shows that filtering comes before the length limit: "0a1-2.3" leaves 0123, "45"
// fills the six places, and "67" is refused. Cutting to six first would have lost the 3. In the
// second case "mệt m" is five characters but more than five bytes, so the limit must not split or
// count bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditBoxTyping,
    ::testing::Values(
        EditCase{"numericKeepsDigits", InputMode::Numeric, 6, {"0a1-2.3", "45", "67"}, "012345"},
        EditCase{"maxCountsCharactersNotBytes", InputMode::Any, 5, {"mệt mỏi"}, "mệt m"},
        EditCase{"anyKeepsSeparators", InputMode::Any, 2000, {"a|b,c", "\xF0\x9F\x98\x80"}, "a|b,c\xF0\x9F\x98\x80"},
        EditCase{"singleLineDropsBreaks", InputMode::SingleLine, 10, {"ab\ncd"}, "abcd"},
        EditCase{"fullBoxRefusesMore", InputMode::Any, 3, {"abc", "d"}, "abc"}),
    [](const auto& p) { return std::string(p.param.name); });

// The mask affects what is displayed, not what is stored: four typed digits show as four bullets,
// each three bytes in UTF-8. The search by text confirms that the digits cannot be found on
// screen.
TEST_F(EditInput, MaskedBoxShowsDotsAndKeepsTheText) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto box = EditBox::create(runtime, Size(900, 100), image);
    box->setInputFlag(InputFlag::Password);
    box->setPosition(480, 320);
    scene->addChild(box);
    drive.run(scene);
    drive.tap(480, 320);
    drive.type("0042");
    EXPECT_EQ(box->getText(), "0042");
    EXPECT_EQ(box->displayedText(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(drive.findByText("0042"), nullptr);
}

// Unlike the message box below, an edit box does not keep the back key to itself: a single press
// both ends editing and reaches the scene's listener.
TEST_F(EditInput, OneBackPressEndsEditingAndReachesTheBackHandler) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    int backs = 0;
    auto keys = std::make_shared<KeyListener>();
    keys->onReleased = [&](KeyCode k) {
        // Adds one for the back key and nothing for other keys, so the backspace sent earlier
        // cannot raise the count.
        backs += k == KeyCode::Back;
        return true;
    };
    scene->addKeyListener(keys);
    auto box = EditBox::create(runtime, Size(900, 100), image);
    box->setPosition(480, 320);
    scene->addChild(box);
    drive.run(scene);
    drive.tap(480, 320);
    drive.type("abc");
    drive.backspace();
    drive.back();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(box->getText(), "ab");
    // With editing over, typed text must no longer reach the box.
    drive.type("ignored");
    EXPECT_EQ(box->getText(), "ab");
}

// Both ways of leaving the box run in turn. The count of 2 shows that the callback fires once for
// each, with the tap in between starting a new edit.
TEST_F(EditInput, EnterOrATouchElsewhereEndsEditing) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto box = EditBox::create(runtime, Size(900, 100), image);
    box->setPosition(480, 320);
    int ended = 0;
    box->onEditingEnded = [&](EditBox&) { ++ended; };
    scene->addChild(box);
    drive.run(scene);
    drive.tap(480, 320);
    drive.enter();
    EXPECT_FALSE(box->isEditing());
    drive.tap(480, 320);
    // The box is 100 high and centred at y 320, so it ends at 370 and this touch lands outside it.
    drive.tap(480, 600);
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(ended, 2);
}

using ModalInput = Fixture;

// The box is modal: while it shows, neither the button underneath nor the scene's key listener may
// see any input, and once it is dismissed the same tap must reach the button again.
TEST_F(ModalInput, MessageBoxIsRecordedTakesInputAndDismissesOnOk) {
    TestDriver drive(runtime, 960, 640);
    auto scene = Scene::create();
    auto button = Button::create(runtime, image);
    int taps = 0, backs = 0;
    button->onTouch = [&](Button&, TouchPhase p) { taps += p == TouchPhase::Began; };
    button->setPosition(480, 320);
    scene->addChild(button);
    auto keys = std::make_shared<KeyListener>();
    keys->onReleased = [&](KeyCode) {
        ++backs;
        return true;
    };
    scene->addKeyListener(keys);
    drive.run(scene);

    runtime.messages().show("Message", "No internet connection");
    // A frame runs between the request and the checks, so that the box is up before the driver's
    // record is read and the tap is sent.
    drive.frame();
    ASSERT_EQ(drive.messages().size(), 1u);
    EXPECT_EQ(drive.messages()[0].text, "No internet connection");
    drive.tap(480, 320);
    EXPECT_EQ(taps, 0);
    // Holds the dump of the whole screen as text; the search in it confirms that the box's button
    // is present under this name.
    auto ok = drive.dump();
    EXPECT_NE(ok.find("messagebox.ok"), std::string::npos);
    drive.back();  // dismisses the box, not the screen
    // The listener counts every key, so 0 means that the box used up the back press itself.
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(runtime.messages().isShowing());
    // Repeats the tap that was blocked earlier; now it counts, so the button was in reach all
    // along and the box was what stopped it.
    drive.tap(480, 320);
    EXPECT_EQ(taps, 1);
}

}  // namespace
