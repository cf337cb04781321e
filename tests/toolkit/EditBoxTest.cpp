// The edit box as a text field: the caret and its keys, select all, the
// clipboard under the box's contract, an input method's composition, the
// wheel over a long text, and a tap that places the caret.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Support.h"
#include "toolkit/EditBox.h"
#include "toolkit/Layer.h"
#include "testdriver/TestDriver.h"

using namespace tk;

namespace {

// Members are destroyed in reverse order, so the box and the driver go before the runtime they
// were made with.
struct Fixture : ::testing::Test {
    tk::Runtime runtime;
    tktest::TempDir dir;
    std::string image;
    std::unique_ptr<TestDriver> drive;
    std::shared_ptr<EditBox> box;

    void SetUp() override {
        image = tktest::writeMarkerImage(dir, "b.png", 96, 96, {250, 250, 250}, {250, 250, 250}, {250, 250, 250});
        // Done before a driver or a box exists, so that the assets are in place when a box asks
        // for its font by name.
        tktest::useShippedAssets(runtime);
        drive = std::make_unique<TestDriver>(runtime, 960, 640);
    }
    // A focused box of that size and mode holding `text`, caret at its end.
    void focusedBox(const std::string& text, InputMode mode = InputMode::Any, Size size = {900, 100}) {
        // Each call builds a new scene and a new box and runs them in place of the last, which
        // lets a test loop over cases with one driver.
        auto scene = Scene::create();
        box = EditBox::create(runtime, size, image);
        box->setFont("UVNCatBienNhe_R.ttf", 40);
        box->setInputMode(mode);
        box->setPosition(480, 320);
        box->setText(text);
        scene->addChild(box);
        drive->run(scene);
        // Editing begins only once the box is in the running scene, and the frame after it lets
        // the focus settle before keys arrive.
        box->beginEditing();
        drive->frame();
    }
    void keys(const std::vector<KeyCode>& pressed) {
        for (KeyCode k : pressed) drive->key(k);
    }
};

using K = KeyCode;
// Three bytes and two code points that the caret has to treat as one letter.
const std::string kAcuteE = "e\xCC\x81";  // e with a combining acute accent, as some keyboards send it

// One scripted edit: the box starts with the text and the caret at its end, gets the keys, then
// the typed string, and must hold the expected text. The name is also used as the test's parameter
// name, so it must be unique and made of letters, digits and underscores.
struct CaretCase {
    const char* name;
    std::string text;
    std::vector<KeyCode> keys;
    std::string typed;
    std::string expected;
};

class EditBoxCaret : public Fixture, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(EditBoxCaret, KeysMoveAndEditAtTheCaret) {
    const auto& c = GetParam();
    focusedBox(c.text);
    keys(c.keys);
    // An empty string means that the case is about keys alone.
    if (!c.typed.empty()) drive->type(c.typed);
    EXPECT_EQ(box->getText(), c.expected) << c.name;
}

// In the accent case the caret goes from the end to before the c, then to before the accented e,
// and Delete takes both code points, leaving "abc". In "leftStopsAtTheStart" Left and Backspace
// find nothing before the caret, so the c lands in front: "cab". In the last case Left goes to the
// start of the selection and not one letter back from its end, so the X comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditBoxCaret,
    ::testing::Values(
        CaretCase{"typesAtTheCaret", "abc", {K::Left, K::Left}, "X", "aXbc"},
        CaretCase{"leftStepsOverAWholeVietnameseLetter", "mệt", {K::Left, K::Left}, "X", "mXệt"},
        CaretCase{"backspaceTakesTheLetterBeforeTheCaret", "mệt", {K::Left, K::Backspace}, "", "mt"},
        CaretCase{"accentStaysWithItsLetter", "ab" + kAcuteE + "c", {K::Left, K::Left, K::Delete}, "", "abc"},
        CaretCase{"homeAndDelete", "abc", {K::Home, K::Delete}, "", "bc"},
        CaretCase{"endAndBackspace", "abc", {K::Home, K::End, K::Backspace}, "", "ab"},
        CaretCase{"homeThenType", "mệt mỏi", {K::Home}, "Q", "Qmệt mỏi"},
        CaretCase{"rightStopsAtTheEnd", "ab", {K::Left, K::Right, K::Right, K::Right}, "c", "abc"},
        CaretCase{"leftStopsAtTheStart", "ab", {K::Home, K::Left, K::Backspace}, "c", "cab"},
        CaretCase{"typingReplacesTheSelection", "mệt mỏi", {K::SelectAll}, "khỏe", "khỏe"},
        CaretCase{"backspaceClearsTheSelection", "abc", {K::SelectAll, K::Backspace}, "", ""},
        CaretCase{"leftEndsTheSelectionAtItsStart", "abc", {K::SelectAll, K::Left}, "X", "Xabc"}),
    [](const auto& p) { return std::string(p.param.name); });

using EditBoxClipboard = Fixture;

TEST_F(EditBoxClipboard, CopyCutAndPasteGoThroughTheClipboard) {
    focusedBox("chóng mặt");
    keys({K::SelectAll, K::Copy});
    EXPECT_EQ(runtime.clipboard().text(), "chóng mặt");
    // End drops the selection first. Without it the paste would replace the selected text instead
    // of adding to it.
    keys({K::End, K::Paste});
    EXPECT_EQ(box->getText(), "chóng mặtchóng mặt");
    // Different text goes in so that the cut is seen to overwrite the clipboard and not merely to
    // leave the earlier copy there.
    runtime.clipboard().setText(" nhẹ");
    keys({K::SelectAll, K::Cut});
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(runtime.clipboard().text(), "chóng mặtchóng mặt");
    keys({K::Copy});  // nothing selected: the clipboard keeps what it has
    EXPECT_EQ(runtime.clipboard().text(), "chóng mặtchóng mặt");
}

TEST_F(EditBoxClipboard, PastedTextKeepsToTheModeAndTheMaximumLength) {
    struct Case { const char* name; InputMode mode; int max; std::string before, pasted, expected; };
    // In the numeric case the letters are dropped before the length applies: "12" has room for
    // four of 3, 4, 5, 6, 7, giving "123456". In the character case "mệt" counts as three although
    // it takes more bytes, so two of the pasted characters fit: the space and the m.
    const Case cases[] = {
        {"numericKeepsDigitsUpToTheLength", InputMode::Numeric, 6, "12", "3a4b5c6d7e", "123456"},
        {"singleLineDropsLineBreaks", InputMode::SingleLine, 20, "", "a\r\nb", "ab"},
        {"anyKeepsLinesButNotCarriageReturns", InputMode::Any, 20, "", "x\r\ny", "x\ny"},
        {"lengthCountsCharacters", InputMode::Any, 5, "mệt", " mỏi", "mệt m"},
        {"fullBoxTakesNothing", InputMode::Any, 3, "abc", "d", "abc"},
    };
    for (const Case& c : cases) {
        focusedBox(c.before, c.mode);
        // Set after the starting text, so the limit is tested on the paste alone.
        box->setMaxLength(c.max);
        runtime.clipboard().setText(c.pasted);
        keys({K::End, K::Paste});
        EXPECT_EQ(box->getText(), c.expected) << c.name;
    }
}

TEST_F(EditBoxClipboard, AMaskedBoxNeverPutsItsTextOnTheClipboard) {
    focusedBox("0042", InputMode::Numeric);
    // The flag alone decides: the text was set and focused while the box was still unmasked.
    box->setInputFlag(InputFlag::Password);
    runtime.clipboard().setText("before");
    keys({K::SelectAll, K::Copy});
    EXPECT_EQ(runtime.clipboard().text(), "before");
    keys({K::SelectAll, K::Cut});
    EXPECT_EQ(runtime.clipboard().text(), "before");
    // A refused cut must keep the text as well, or it would be gone from both the box and the
    // clipboard.
    EXPECT_EQ(box->getText(), "0042");
    // Pasting into it is allowed, shown masked like typing.
    runtime.clipboard().setText("17");
    keys({K::End, K::Paste});
    EXPECT_EQ(box->getText(), "004217");
    // The lookup goes by the text shown, so finding nothing means that the digits themselves are
    // not drawn.
    EXPECT_EQ(drive->findByText("004217"), nullptr);
}

using EditBoxComposition = Fixture;

TEST_F(EditBoxComposition, TheComposedTextShowsAtTheCaretUntilTheInputMethodCommitsIt) {
    focusedBox("Vi t");
    // Two steps left from the end put the caret between "Vi" and " t".
    keys({K::Left, K::Left});
    drive->compose("ệ", 1);
    EXPECT_EQ(box->getText(), "Vi t");  // not part of the text yet
    EXPECT_EQ(box->composition(), "ệ");
    EXPECT_TRUE(drive->findByText("Việ t")) << "the composition is drawn where the caret is";
    // Were these keys to reach the box, Backspace would delete the i and Left would move the
    // caret, and the commit would land elsewhere.
    keys({K::Backspace, K::Left});  // the input method's own keys while it composes
    EXPECT_EQ(box->getText(), "Vi t");
    // Typing is how the commit arrives. It replaces the composition at the caret, which then
    // stands after the new letter, so the next t completes "Việt".
    drive->type("ệ");
    EXPECT_EQ(box->getText(), "Việ t");
    EXPECT_EQ(box->composition(), "");
    drive->type("t");
    EXPECT_EQ(box->getText(), "Việt t");
}

TEST_F(EditBoxComposition, ACancelledCompositionLeavesTheTextAsItWas) {
    focusedBox("ab");
    drive->compose("ơ", 1);
    // An empty composition is the input method's way of cancelling.
    drive->compose("", 0);
    EXPECT_EQ(box->getText(), "ab");
    EXPECT_TRUE(drive->findByText("ab"));
    // "ab" already fills a limit of two. A composition may still begin in the full box; it is the
    // commit that is refused, and the composition ends all the same.
    box->setMaxLength(2);
    drive->compose("ơ", 1);
    drive->type("ơ");  // committed into a full box: refused like typing
    EXPECT_EQ(box->getText(), "ab");
    EXPECT_EQ(box->composition(), "");
}

using EditBoxView = Fixture;

TEST_F(EditBoxView, TheWheelScrollsATextLongerThanTheBoxAndTypingShowsTheCaretAgain) {
    std::string longNote;
    // Twelve numbered lines and the closing word make thirteen, more than a box 200 high shows at
    // this font size.
    for (int i = 1; i <= 12; ++i) longNote += "dòng " + std::to_string(i) + "\n";
    longNote += "cuối";
    focusedBox(longNote, InputMode::Any, {900, 200});
    int last = box->firstShownLine();
    EXPECT_GT(last, 0) << "the caret at the end shows the end";
    drive->wheel(480, 320, 1);  // towards the start
    EXPECT_EQ(box->firstShownLine(), last - 1);
    // Forty steps are more than the text has lines, so this checks that scrolling stops at the
    // first line. The -100 further down does the same for the end.
    drive->wheel(480, 320, 40);
    EXPECT_EQ(box->firstShownLine(), 0);
    drive->wheel(480, 320, -100);
    EXPECT_EQ(box->firstShownLine(), last);
    // The wheel moves the view and leaves the caret where it was, so the "!" is still added at the
    // end of the text.
    drive->wheel(480, 320, 40);
    drive->type("!");
    EXPECT_EQ(box->firstShownLine(), last) << "typing brings the caret's line back into view";
    EXPECT_EQ(box->getText(), longNote + "!");
}

TEST_F(EditBoxView, TheWheelOverAShortTextGoesOnToWhatIsBehind) {
    auto scene = Scene::create();
    struct Behind : Layer {
        int wheels = 0;
        // The count is raised before the comparison, so the result is true on every call and the
        // layer takes the wheel.
        bool scrollWheel(Vec2, float) override { return ++wheels > 0; }
    };
    auto behind = std::make_shared<Behind>();
    behind->setContentSize({960, 640});
    scene->addChild(behind);
    box = EditBox::create(runtime, {900, 200}, image);
    box->setPosition(480, 320);
    box->setText("short");
    // The box is a child of the layer, which fills the screen. With one short line there is
    // nothing to scroll, so the box must leave the wheel to its parent.
    behind->addChild(box);
    drive->run(scene);
    drive->wheel(480, 320, 1);
    EXPECT_EQ(behind->wheels, 1);
}

TEST_F(EditBoxView, ATapPutsTheCaretWhereItLands) {
    focusedBox("hello world", InputMode::SingleLine);
    // Editing is ended first, so the next tap has to do both things: focus the box and place the
    // caret.
    box->endEditing();
    // The box is 900 wide and centred at 480, so its left edge is at 30 and the tap lands 10 units
    // inside it.
    drive->tap(480 - 450 + 10, 320);  // the far left of the text
    ASSERT_TRUE(box->isEditing());
    drive->type("X");
    EXPECT_EQ(box->getText(), "Xhello world");
    drive->tap(480 + 440, 320);  // right of its end
    drive->type("!");
    EXPECT_EQ(box->getText(), "Xhello world!");
}

TEST_F(EditBoxView, EditingKeysWithoutAFocusedBoxDoNothing) {
    focusedBox("abc");
    box->endEditing();
    // The clipboard holds text that would show if the paste went through, and the Backspace after
    // select all would otherwise empty the box.
    runtime.clipboard().setText("zzz");
    keys({K::SelectAll, K::Backspace, K::Paste});
    EXPECT_EQ(box->getText(), "abc");
}

}  // namespace

// A form of three fields: Tab moves the typing along them, Enter submits.
struct EditBoxForm : Fixture {
    std::vector<std::shared_ptr<EditBox>> fields;
    void SetUp() override {
        // The base setup comes first, because the fields need its image and runtime and the scene
        // needs its driver.
        Fixture::SetUp();
        auto scene = Scene::create();
        for (int i = 0; i < 3; ++i) {
            auto f = EditBox::create(runtime, {600, 80}, image);
            f->setFont("UVNCatBienNhe_R.ttf", 40);
            f->setInputMode(InputMode::SingleLine);
            // The fields are centred at heights 500, 380 and 260. Being 80 high, they do not
            // overlap.
            f->setPosition(480, 500 - 120 * i);
            scene->addChild(f);
            fields.push_back(f);
        }
        // The order of the vector is the order in which Tab visits the fields.
        EditBox::linkFields(fields);
        drive->run(scene);
        fields[0]->beginEditing();
        drive->frame();
    }
    // The index of the first field being edited, or -1 when none is.
    int editing() const {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i]->isEditing()) return int(i);
        return -1;
    }
};

TEST_F(EditBoxForm, TabMovesTheTypingToTheNextFieldAndShiftTabBackRoundTheEnds) {
    drive->type("ann");
    drive->key(K::Tab);
    EXPECT_EQ(editing(), 1);
    drive->type("secret");
    drive->key(K::Tab);
    drive->key(K::Tab);
    EXPECT_EQ(editing(), 0);  // past the last field, the first again
    drive->key(K::BackTab);
    EXPECT_EQ(editing(), 2);
    EXPECT_EQ(fields[0]->getText(), "ann");
    EXPECT_EQ(fields[1]->getText(), "secret");
    EXPECT_EQ(fields[2]->getText(), "");
}

TEST_F(EditBoxForm, TabSkipsAHiddenFieldAndAFieldAloneKeepsTheTyping) {
    fields[1]->setVisible(false);
    drive->key(K::Tab);
    EXPECT_EQ(editing(), 2);
    // With the first two fields hidden, the search comes round to the field it started from, which
    // must stay in editing.
    fields[0]->setVisible(false);
    drive->key(K::Tab);
    EXPECT_EQ(editing(), 2);
}

TEST_F(EditBoxForm, EnterEndsTheEditingAndSubmitsOnceButABackOrATouchElsewhereDoesNot) {
    int submitted = 0;
    // Every field reports to the same counter, so a submit from the wrong field would count too.
    for (auto& f : fields) f->onReturn = [&](EditBox&) { ++submitted; };
    drive->back();
    EXPECT_EQ(submitted, 0);
    fields[0]->beginEditing();
    // Outside all three fields, which reach from 180 to 780 across and from 220 to 540 in height.
    drive->tap(900, 60);
    EXPECT_EQ(submitted, 0);
    fields[2]->beginEditing();
    drive->enter();
    EXPECT_EQ(submitted, 1);
    EXPECT_EQ(editing(), -1);
}
