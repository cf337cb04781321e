// The day note screen and its six dialogs, driven the way a user drives them:
// taps on rows, typing into the boxes, save, close and the back key; checked
// against what the screen shows and what the store holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <sqlite3.h>
#include <unistd.h>

#include "app/ScreenRegistry.h"
#include "context/AppContext.h"
#include "context/Clock.h"
#include "context/LocalizedString.h"
#include "context/Navigation.h"
#include "model/DayRecord.h"
#include "model/Settings.h"
#include "platform/PlatformsHelper.h"
#include "platform/RecordingHost.h"
#include "screens/home/MainScreen.h"
#include "screens/notes/ListNote.h"
#include "toolkit/Button.h"
#include "toolkit/EditBox.h"
#include "store/KeyValueStore.h"
#include "toolkit/Label.h"
#include "toolkit/Random.h"
#include "toolkit/Resources.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Sprite.h"
#include "testdriver/TestDriver.h"
#include "context/FastCode.h"
#include "model/TextRules.h"
#include "base/Utf8.h"
#include "support/FaultVfs.h"
#include "LayoutCheck.h"
#include "ui/Theme.h"

using namespace nm;

namespace {

constexpr char kDay[] = "14-3-2016";  // Monday 14 March 2016

// A tm counts months from 0 and years from 1900, so 2 and 116 mean March 2016. The weekday is left
// at 0, which is Sunday, while the title test expects Monday: the screen has to work the weekday
// out from the date.
std::tm march14() {
    std::tm d{};
    d.tm_mday = 14;
    d.tm_mon = 2;
    d.tm_year = 116;
    d.tm_hour = 9;
    return d;
}

// Each test gets a context and an empty in-memory store of its own. The context owns the store and
// the host, and the two plain pointers are read from it as they are initialised, so it has to stay
// declared before them. The cast of the host holds because the context is given a RecordingHost in
// the line above.
struct ListNoteTest : ::testing::Test {
    AppContext context{KeyValueStore::openInMemory(), std::make_unique<RecordingHost>()};
    nm::KeyValueStore* store = &context.store();
    RecordingHost* host = static_cast<RecordingHost*>(context.platform().host());

    AppContext& ctx() { return context; }

    void SetUp() override {
        context.resources().setRoots({NM_ASSETS_DIR});
        context.resources().setSearchPaths({"fonts", "lang"});
        registerAllScreens(context);
        // A stand-in home, so that leaving is seen whatever the home screen does.
        context.navigation().registerScreen(ScreenId::Home, [] {
            // The scene holds one named node and nothing else; onHome looks for that name.
            auto scene = tk::Scene::create();
            auto marker = tk::Node::create();
            marker->setName("stand-in home");
            scene->addChild(marker);
            return scene;
        });
        // A fixed seed makes whatever draws on the context's random numbers repeat from run to
        // run.
        context.random().seed(11);
    }

    // Writes both halves of a stored day, the index entry and the value. The index is replaced as
    // a whole, so afterwards this day is its one entry. Call it before the screen is built,
    // because the tests expect a screen to show what the store held at that moment.
    void storeDay(const std::string& value) {
        EXPECT_TRUE(settings::setListNote(*store, std::string(kDay) + ","));
        EXPECT_TRUE(store->setString(kDay, value));
    }
    // A day that was never stored reads as an empty string, which the tests use to show that
    // nothing was saved.
    std::string dayValue() const { return store->getString(kDay); }

    // Runs a fresh day note screen for 14 March 2016 and returns it.
    std::shared_ptr<ListNote> open(tk::TestDriver& drive) {
        // The scene's first child is the ListNote itself. The cast gives null if that ever
        // changes, and the driver keeps running the scene after this returns. Calling it a second
        // time on the same driver stands for leaving the screen and coming back.
        auto scene = ListNote::createScene(ctx(), march14());
        EXPECT_TRUE(scene);
        drive.run(scene);
        return std::dynamic_pointer_cast<ListNote>(scene->getChildren().front());
    }
};

// One tag can belong to several nodes: kSave and kClose serve whichever of the six dialogs is
// open. The one wanted is the first that is visible together with all its parents. Null means that
// none is on show, and the abstinence test counts on that answer.
tk::NodePtr visibleByTag(const tk::TestDriver& drive, int tag) {
    for (auto& n : drive.findAllByTag(tag))
        if (n->isVisibleInTree()) return n;
    return nullptr;
}

// The helpers that use ASSERT return void because the macro leaves through a plain return.
void tapRow(tk::TestDriver& drive, int tag) {
    auto row = visibleByTag(drive, tag);
    ASSERT_TRUE(row) << "row " << tag;
    drive.tap(*row);
}

// The name is that of the note row, as in "box.weight". Boxes of closed dialogs are found as well,
// so a test that cares whether the dialog is open has to ask isVisibleInTree. The result is null
// if there is no such node or it is not an edit box.
std::shared_ptr<tk::EditBox> box(const tk::TestDriver& drive, const std::string& name) {
    return std::dynamic_pointer_cast<tk::EditBox>(drive.findByName("box." + name));
}

// This is the text beside a row of the list, not the one in its dialog. A field without a value
// hides its label but does not remove it, so tests check visibility and not null.
std::shared_ptr<tk::Label> valueLabel(const tk::TestDriver& drive, const std::string& name) {
    return std::dynamic_pointer_cast<tk::Label>(drive.findByName("value." + name));
}

// Opens a row's dialog, focuses its box with a tap and types `text` after
// what the box holds.
void typeInto(tk::TestDriver& drive, int rowTag, const std::string& name, const std::string& text) {
    tapRow(drive, rowTag);
    auto b = box(drive, name);
    // The box exists while its dialog is closed, so its visibility is what proves that the tap on
    // the row opened the right dialog.
    ASSERT_TRUE(b && b->isVisibleInTree()) << name;
    drive.tap(*b);
    // With an empty text this just opens the dialog and puts the typing into its box, which the
    // oversized field's test needs before it closes or saves.
    if (!text.empty()) drive.type(text);
}

void tapItem(tk::TestDriver& drive, int tag) {
    auto item = visibleByTag(drive, tag);
    ASSERT_TRUE(item) << "item " << tag;
    drive.tap(*item);
}

std::string interIcon(const tk::TestDriver& drive) {
    auto icon = std::dynamic_pointer_cast<tk::Sprite>(drive.findByName("11"));
    return icon ? icon->getFile() : "";
}

bool onHome(const tk::TestDriver& drive) { return drive.findByName("stand-in home") != nullptr; }

TEST_F(ListNoteTest, ADayWithoutARecordIsToggledOnAndSavedAndReadBackWhenTheScreenIsRebuilt) {
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    EXPECT_EQ(interIcon(drive), "img/bt/btInter.png");

    tapRow(drive, ListNote::kIntercourse);
    EXPECT_EQ(interIcon(drive), "img/bt/btInterOn.png");
    EXPECT_EQ(settings::listNote(*store), "14-3-2016,");
    // One field is set and seven are empty, and each is closed by its bar, so there are eight bars
    // even for a day with a single entry. The first change also enters the date in the index.
    EXPECT_EQ(dayValue(), "true||||||||");

    typeInto(drive, ListNote::kSymptoms, "symptoms", "cramps");
    tapItem(drive, ListNote::kSave);
    EXPECT_EQ(dayValue(), "true|cramps|||||||");
    typeInto(drive, ListNote::kTemperature, "temperature", "36.6");
    tapItem(drive, ListNote::kSave);
    // Numbers are stored with two decimals, so 36.6 becomes 36.60. The symptoms saved before it
    // are still there, because each save writes the whole record with one field changed.
    EXPECT_EQ(dayValue(), "true|cramps||36.60|||||");
    // Later changes on the same screen leave the index alone.
    EXPECT_EQ(settings::listNote(*store), "14-3-2016,");
    EXPECT_TRUE(valueLabel(drive, "symptoms")->isVisibleInTree());
    EXPECT_EQ(valueLabel(drive, "temperature")->getString(), "36.60");

    // A new screen over the same store: what it shows from here on can no longer come from the
    // first screen's boxes and labels.
    open(drive);
    EXPECT_EQ(interIcon(drive), "img/bt/btInterOn.png");
    EXPECT_EQ(valueLabel(drive, "symptoms")->getString(), "cramps");
    EXPECT_EQ(valueLabel(drive, "temperature")->getString(), "36.60");
    EXPECT_FALSE(valueLabel(drive, "moods")->isVisible());
    EXPECT_EQ(box(drive, "symptoms")->getText(), "cramps");

    // A second toggle turns it off again, on the record that now exists.
    tapRow(drive, ListNote::kIntercourse);
    EXPECT_EQ(interIcon(drive), "img/bt/btInter.png");
    // Turning the row off writes "false" and does not empty the field. The record and its index
    // entry stay, since the day still has other notes.
    EXPECT_EQ(dayValue(), "false|cramps||36.60|||||");
    EXPECT_EQ(settings::listNote(*store), "14-3-2016,");
}

TEST_F(ListNoteTest, ARecordMadeByADialogTurnsIntercourseOnAtTheFirstTap) {
    // The first field is empty, neither "true" nor "false", as when a dialog made the record. It
    // has to count as off, or the first tap would write "false" and seem to do nothing. The 2 in
    // the eighth place must come through the change untouched.
    storeDay("|cramps||||||2|");
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    EXPECT_EQ(interIcon(drive), "img/bt/btInter.png");
    tapRow(drive, ListNote::kIntercourse);
    EXPECT_EQ(dayValue(), "true|cramps||||||2|");
}

// The row's tag opens the dialog and the dialog's name finds its box and label, so the two must
// speak of the same row. What was typed, what is stored and what is shown are kept apart because
// the filter makes them differ: "54,25 kg" stays in the box while 54.25 goes to the store and the
// label.
struct SaveCase {
    const char* name;
    int row;
    const char* dialog;  // NoteRow name
    const char* typed;   // typed into an emptied box
    const char* stored;  // the whole day value after save
    const char* shown;   // the value label, or nullptr when hidden
};

class DialogSave : public ListNoteTest, public ::testing::WithParamInterface<SaveCase> {};

// The day holds every field and a flow level that no screen edits: a save
// replaces only its own field, in its place.
TEST_P(DialogSave, StoresTheFilteredTextInItsOwnFieldOnly) {
    const SaveCase& c = GetParam();
    storeDay("true|tired|calm|36.10|50.00|iron|walk|3|");
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    tapRow(drive, c.row);
    auto b = box(drive, c.dialog);
    ASSERT_TRUE(b);
    // Typing lands after what the box holds. Without this the stored 36.10 would stand in front of
    // the typed 36.6.
    b->setText("");
    drive.tap(*b);
    drive.type(c.typed);
    tapItem(drive, ListNote::kSave);

    // The comparison covers the whole value, so a neighbouring field that was lost, moved or
    // reformatted fails the case too.
    EXPECT_EQ(dayValue(), c.stored);
    // The date was in the index before the save and must not be entered a second time.
    EXPECT_EQ(settings::listNote(*store), "14-3-2016,");
    EXPECT_EQ(b->getText(), c.typed);  // the box keeps what was typed
    auto label = valueLabel(drive, c.dialog);
    // An emptied field is stored as nothing between its two bars, and its row then shows no value
    // at all.
    if (c.shown) {
        EXPECT_TRUE(label->isVisibleInTree());
        EXPECT_EQ(label->getString(), c.shown);
    } else {
        EXPECT_FALSE(label->isVisible());
    }
    EXPECT_FALSE(b->isVisibleInTree());  // save closed the dialog
}

// The number cases show that a point or a comma serves as the decimal mark, that the field's own
// unit may follow, and that 34 and 300 are themselves accepted. In the note "a|b||c" the bars are
// dropped and "abc" is stored: kept, its three bars would push the flow level 3 out of the eighth
// place. The byte C3 opens a two-byte letter in UTF-8, so with nothing after it, it is dropped and
// "B6" remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogSave,
    ::testing::Values(
        SaveCase{"temperatureWithPoint", ListNote::kTemperature, "temperature", "36.6",
                 "true|tired|calm|36.60|50.00|iron|walk|3|", "36.60"},
        SaveCase{"temperatureWithDecimalComma", ListNote::kTemperature, "temperature", "36,6",
                 "true|tired|calm|36.60|50.00|iron|walk|3|", "36.60"},
        SaveCase{"weightWithDecimalComma", ListNote::kWeight, "weight", "54,25 kg",
                 "true|tired|calm|36.10|54.25|iron|walk|3|", "54.25"},
        SaveCase{"emptyWeightClearsTheField", ListNote::kWeight, "weight", "", "true|tired|calm|36.10||iron|walk|3|",
                 nullptr},
        SaveCase{"temperatureWithItsUnit", ListNote::kTemperature, "temperature", "37 °C",
                 "true|tired|calm|37.00|50.00|iron|walk|3|", "37.00"},
        SaveCase{"lowestTemperature", ListNote::kTemperature, "temperature", "34",
                 "true|tired|calm|34.00|50.00|iron|walk|3|", "34.00"},
        SaveCase{"heaviestWeight", ListNote::kWeight, "weight", "300", "true|tired|calm|36.10|300.00|iron|walk|3|",
                 "300.00"},
        SaveCase{"weightWithUnit", ListNote::kWeight, "weight", "62.5 kg",
                 "true|tired|calm|36.10|62.50|iron|walk|3|", "62.50"},
        SaveCase{"noteWithBarsKeepsTheFieldsInPlace", ListNote::kNote, "note", "a|b||c",
                 "true|tired|calm|36.10|50.00|iron|abc|3|", "abc"},
        SaveCase{"emptyNoteHidesItsLabel", ListNote::kNote, "note", "", "true|tired|calm|36.10|50.00|iron||3|",
                 nullptr},
        SaveCase{"vietnameseSymptomsKeepTheirLetters", ListNote::kSymptoms, "symptoms", "Đau lưng, mệt",
                 "true|Đau lưng, mệt|calm|36.10|50.00|iron|walk|3|", "Đau lưng, mệt"},
        SaveCase{"moods", ListNote::kMoods, "moods", "vui vẻ", "true|tired|vui vẻ|36.10|50.00|iron|walk|3|",
                 "vui vẻ"},
        SaveCase{"medicineDropsBrokenBytes", ListNote::kMedicine, "medicine", "B6\xC3",
                 "true|tired|calm|36.10|50.00|B6|walk|3|", "B6"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ListNoteTest, AClosedDialogForgetsItsDraftAndReopensOnTheStoredValueWithTheCaretAtItsEnd) {
    storeDay("||Happy||||||");
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    tapRow(drive, ListNote::kMoods);
    // The dialog takes this without a tap into its box. The draft is now "Happy but", and closing
    // must lose it from the box as well as keep it from the store.
    drive.type(" but");
    tapItem(drive, ListNote::kClose);
    EXPECT_EQ(dayValue(), "||Happy||||||");

    tapRow(drive, ListNote::kMoods);
    auto moods = box(drive, "moods");
    EXPECT_EQ(moods->getText(), "Happy");
    // The caret is a byte offset, so the end of the text is its size in bytes and not its number
    // of letters.
    EXPECT_EQ(moods->caret(), moods->getText().size());
    drive.type(" but very tired");  // lands after the stored text, not inside it
    tapItem(drive, ListNote::kSave);
    EXPECT_EQ(dayValue(), "||Happy but very tired||||||");
}

TEST_F(ListNoteTest, ANumberOutsideItsRangeOrNoNumberIsRefusedWithTheRangeAndSavesNothing) {
    struct Case {
        int row;
        const char* dialog;
        const char* typed;
        const char* message;
    };
    // The temperatures fail in different ways: no number, too low, too high, two points, a sign,
    // and the unit of the other field. "19,9" shows that a comma is read as a decimal mark before
    // the range is checked; the answer is then about the range and not about the way it was
    // written.
    const Case cases[] = {
        {ListNote::kTemperature, "temperature", "abc", "wTempRange"},
        {ListNote::kTemperature, "temperature", "4", "wTempRange"},
        {ListNote::kTemperature, "temperature", "43.5", "wTempRange"},
        {ListNote::kTemperature, "temperature", "36.6.6", "wTempRange"},
        {ListNote::kTemperature, "temperature", "-36", "wTempRange"},
        {ListNote::kTemperature, "temperature", "36 kg", "wTempRange"},
        {ListNote::kWeight, "weight", "400", "wWeightRange"},
        {ListNote::kWeight, "weight", "19,9", "wWeightRange"},
        {ListNote::kWeight, "weight", "sixty", "wWeightRange"},
    };
    storeDay("|tired||36.10|50.00||||");
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        tapRow(drive, c.row);
        auto b = box(drive, c.dialog);
        // The text is set as a whole, so the stored number that the dialog opened with does not
        // mix with the case's own.
        b->setText(c.typed);
        tapItem(drive, ListNote::kSave);
        ASSERT_FALSE(drive.messages().empty());
        EXPECT_EQ(drive.messages().back().text, LocalizedString(ctx(), std::string(c.message)));
        // The temperature 36.10 and the weight 50.00 are still stored, so a refused entry does not
        // clear the field it was meant for.
        EXPECT_EQ(dayValue(), "|tired||36.10|50.00||||");
        EXPECT_TRUE(b->isVisibleInTree()) << "the dialog stays open to be mended";
        EXPECT_EQ(b->getText(), c.typed);
        // The message has to go before the dialog beneath it can be tapped. Closing the dialog
        // then drops the refused text and leaves the rows free for the next case.
        ctx().messages().dismiss();
        tapItem(drive, ListNote::kClose);
    }
}

TEST_F(ListNoteTest, EnterInADialogSavesAndClosesItAsTheSaveItemDoes) {
    tk::TestDriver drive(context, 1080, 2340);
    auto screen = open(drive);
    tapRow(drive, ListNote::kWeight);
    drive.type("62.5");
    drive.enter();
    // Reading the field through DayRecord leaves the other seven out of the comparison.
    EXPECT_EQ(DayRecord::fromStoredValue(dayValue()).field(DayField::Weight), "62.50");
    // A tag of 0 means that no dialog is open.
    EXPECT_EQ(screen->openDialogTag(), 0);
}

TEST_F(ListNoteTest, ADialogTakesTypingAsSoonAsItOpens) {
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    tapRow(drive, ListNote::kTemperature);
    drive.type("36,8");  // no tap into the box first
    tapItem(drive, ListNote::kSave);
    EXPECT_EQ(DayRecord::fromStoredValue(dayValue()).field(DayField::Temperature), "36.80");
    EXPECT_FALSE(box(drive, "temperature")->isEditing()) << "the dialog closed, the typing ended";
}

TEST_F(ListNoteTest, BackKeyClosesTheDialogFirstAndLeavesForHomeTheSecondTime) {
    tk::TestDriver drive(context, 1080, 2340);
    auto screen = open(drive);
    typeInto(drive, ListNote::kNote, "note", "unsaved");
    ASSERT_TRUE(box(drive, "note")->isEditing());
    // One press ends the typing and closes the dialog, as its close does.
    drive.back();
    EXPECT_FALSE(box(drive, "note")->isEditing());
    EXPECT_EQ(screen->openDialogTag(), 0);
    EXPECT_TRUE(drive.findByName("content")->isVisibleInTree());
    EXPECT_FALSE(onHome(drive));
    // Even the index is empty: opening a day, typing and closing must not make a record of it.
    EXPECT_EQ(settings::listNote(*store), "");  // closing saved nothing
    drive.back();
    EXPECT_TRUE(onHome(drive));
}

TEST_F(ListNoteTest, TheBackButtonLeavesForHome) {
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    tapItem(drive, ListNote::kBack);
    EXPECT_TRUE(onHome(drive));
}

TEST_F(ListNoteTest, ALongPressOrADragOnARowOpensAndChangesNothingAndTheNextTapStillWorks) {
    tk::TestDriver drive(context, 1080, 2340);
    auto screen = open(drive);
    // The points are taken while the list is at rest, because the drag further down starts from
    // the same place.
    auto symptoms = drive.centreOf(*visibleByTag(drive, ListNote::kSymptoms));
    auto intercourse = drive.centreOf(*visibleByTag(drive, ListNote::kIntercourse));

    drive.press(symptoms.x, symptoms.y, 0.2);
    // On this row a press taken for a tap would do more than open a dialog: it would toggle the
    // field and store a record. The icon and the empty store below show that it did not.
    drive.press(intercourse.x, intercourse.y, 0.5);
    EXPECT_EQ(screen->openDialogTag(), 0);
    EXPECT_EQ(interIcon(drive), "img/bt/btInter.png");

    // A drag that starts on a row scrolls the list instead: pulled down past
    // its top, it springs back.
    auto* list = dynamic_cast<tk::ScrollView*>(drive.findByName("list").get());
    float top = list->scrollY();
    // Here y counts from the foot of the window, so 300 less is a pull downwards. The list gives
    // way below its resting place, and the two seconds that follow let it spring back.
    drive.drag(symptoms.x, symptoms.y, symptoms.x, symptoms.y - 300);
    EXPECT_LT(list->scrollY(), top);
    drive.advance(2);
    EXPECT_FLOAT_EQ(list->scrollY(), top);
    EXPECT_EQ(screen->openDialogTag(), 0);
    EXPECT_EQ(store->getString(kDay), "");
    EXPECT_EQ(settings::listNote(*store), "");

    // A list that still believed itself dragged would swallow this tap.
    tapRow(drive, ListNote::kSymptoms);
    EXPECT_EQ(screen->openDialogTag(), ListNote::kSymptoms);
}

TEST_F(ListNoteTest, ATouchOnTheListClosesAnOpenDrawer) {
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    tapItem(drive, FastCode::kMenuLeftCorner);
    // The drawer opens over time, so the clock is moved on before its state is asked for.
    drive.advance(FastCode::kDrawerOpenSeconds);
    ASSERT_TRUE(ctx().fastCode().isMenuOpen());
    drive.tap(700, 300);  // the list below the rows
    EXPECT_FALSE(ctx().fastCode().isMenuOpen());
}

TEST_F(ListNoteTest, AbstinenceModeShowsSixRowsWithSymptomsWhereIntercourseWas) {
    float intercourseY = 0;
    {
        tk::TestDriver drive(context, 1080, 2340);
        open(drive);
        // The height is kept as a number because this driver and its screen end with the block.
        // The mode is then changed and a second screen is built to show it.
        intercourseY = visibleByTag(drive, ListNote::kIntercourse)->getPositionY();
    }
    EXPECT_TRUE(settings::setAbs(*store, true));
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    // The row's node may still exist; what matters is that no visible one carries the tag, so it
    // can be neither seen nor tapped.
    EXPECT_EQ(visibleByTag(drive, ListNote::kIntercourse), nullptr);
    EXPECT_FALSE(drive.findByName("11")->isVisibleInTree());
    EXPECT_FALSE(drive.findByName("title.intercourse")->isVisibleInTree());
    int rows = 0;
    // The loop relies on the six dialog rows having tags that follow one another from kSymptoms to
    // kNote. A new row tag placed between them would join the count.
    for (int tag = ListNote::kSymptoms; tag <= ListNote::kNote; ++tag) rows += visibleByTag(drive, tag) != nullptr;
    EXPECT_EQ(rows, 6);
    // The remaining rows move up, so the hidden first row leaves no gap.
    EXPECT_FLOAT_EQ(visibleByTag(drive, ListNote::kSymptoms)->getPositionY(), intercourseY);
}

TEST_F(ListNoteTest, TheTitleFollowsTheDateOrderOfTheLanguage) {
    struct Case {
        const char* language;
        const char* format;  // filled with weekday, month, day, year in that order of arguments
        bool dayFirst;
    };
    // The empty language stands for a store where none was chosen, and it must give the English
    // order.
    for (Case c : {Case{kLanguageEnglish, "%s, %s %d, %d", false}, Case{kLanguageVietnamese, "%s, %d %s, %d", true},
                   Case{"", "%s, %s %d, %d", false}}) {
        EXPECT_TRUE(settings::setLanguage(*store, c.language));
        tk::TestDriver drive(context, 1080, 2340);
        open(drive);
        // The names are looked up after the language is set, so the expected title is in the same
        // language as the screen's.
        std::string weekday = LocalizedString(ctx(), "Monday"), month = LocalizedString(ctx(), "March");
        char expected[128];
        // The arguments have to follow the order of the conversions, and a number handed to %s
        // would be undefined behaviour. So the day-first format needs a call of its own, with 14
        // ahead of the month.
        if (c.dayFirst)
            std::snprintf(expected, sizeof expected, c.format, weekday.c_str(), 14, month.c_str(), 2016);
        else
            std::snprintf(expected, sizeof expected, c.format, weekday.c_str(), month.c_str(), 14, 2016);
        auto title = std::dynamic_pointer_cast<tk::Label>(drive.findByName("title"));
        EXPECT_EQ(title->getString(), expected) << c.language;
    }
}

// Each dialog wears the badge and the title colour of its kind of note, so
// that no two look alike; the number boxes say their unit and an example on
// a line of their own between the title and the box, at both sizes and in
// both languages.
TEST_F(ListNoteTest, TheSixDialogsDifferByBadgeAndColourAndTheNumberBoxesSayTheirUnit) {
    struct Size {
        int w, h;
    };
    struct Language {
        const char* file;
        const char* temperatureHint;
        const char* weightHint;
    };
    const Language languages[] = {{kLanguageEnglish, "°C, e.g. 36.6", "kg, e.g. 62.5"},
                                  {kLanguageVietnamese, "°C, ví dụ 36,6", "kg, ví dụ 62,5"}};
    for (Size size : {Size{1080, 2340}, Size{960, 640}}) {
        for (const Language& language : languages) {
            SCOPED_TRACE(std::string(language.file) + " " + std::to_string(size.w) + "x" + std::to_string(size.h));
            ASSERT_TRUE(settings::setLanguage(*store, language.file));
            tk::TestDriver drive(context, size.w, size.h);
            auto screen = open(drive);
            // Layout coordinates are 960 wide whatever the pixel size, and the height follows the
            // window's shape: 1080 x 2340 gives 960 x 2080, and 960 x 640 stays as it is.
            const tk::Rect window(0, 0, 960, 960.f * float(size.h) / float(size.w));
            // Each dialog adds its badge file and its title colour, packed into one number. A set
            // drops equal pairs, so its size reaches the number of dialogs just when no two look
            // alike.
            std::set<std::pair<std::string, std::uint32_t>> looks;
            for (const ListNote::NoteRow& row : ListNote::noteRows()) {
                SCOPED_TRACE(row.name);
                auto dialog = drive.findByName(std::string("dialog.") + row.name);
                ASSERT_TRUE(dialog);
                dialog->setVisible(true);  // as a row tap shows it (the rows of a short window need a scroll)
                auto badge = std::dynamic_pointer_cast<tk::Sprite>(dialog->getChildByName("badge"));
                auto title = std::dynamic_pointer_cast<tk::Label>(dialog->getChildByName("dialogTitle"));
                auto b = box(drive, row.name);
                ASSERT_TRUE(badge && title && b);
                EXPECT_EQ(badge->getFile(), std::string("img/dlg/") + row.name + ".png");
                tk::Color3B c = title->getColor();
                looks.insert({badge->getFile(), std::uint32_t(c.r << 16 | c.g << 8 | c.b)});
                // The title must not fall back to the ordinary text colour, which would tell the
                // reader nothing about the kind of note.
                EXPECT_NE(c, theme::kText);

                tk::Rect badgeBox = nmtest::screenBox(*badge), titleBox = nmtest::screenBox(*title),
                         boxBox = nmtest::screenBox(*b);
                for (const tk::Rect& r : {badgeBox, titleBox, boxBox}) EXPECT_TRUE(nmtest::inside(r, window));
                EXPECT_FALSE(nmtest::overlap(badgeBox, titleBox));
                // The upper edge of the box lies at or below the lower edge of the title, give or
                // take the half unit that counts as touching.
                EXPECT_LE(boxBox.maxY(), titleBox.minY() + nmtest::kHair);

                auto hint = std::dynamic_pointer_cast<tk::Label>(dialog->getChildByName("hint"));
                // The four text dialogs must have no hint at all, while temperature and weight
                // must have one in the language on show.
                if (!row.numeric) {
                    EXPECT_FALSE(hint);
                } else {
                    ASSERT_TRUE(hint);
                    EXPECT_EQ(hint->getString(),
                              row.field == DayField::Weight ? language.weightHint : language.temperatureHint);
                    tk::Rect hintBox = nmtest::screenBox(*hint);
                    EXPECT_TRUE(nmtest::inside(hintBox, window));
                    // Together with the next check this fixes the order from top to bottom: title,
                    // hint, box.
                    EXPECT_LE(hintBox.maxY(), titleBox.minY() + nmtest::kHair);
                    EXPECT_LE(boxBox.maxY(), hintBox.minY() + nmtest::kHair);
                }
                // Hidden again, so that one dialog at a time is on show as the loop goes on.
                dialog->setVisible(false);
            }
            EXPECT_EQ(looks.size(), std::size_t(ListNote::kDialogCount));
        }
    }
}

TEST_F(ListNoteTest, ALongFieldShowsShortenedAtAWordWithAnEllipsis) {
    // 'ệ' is three bytes: byte 25 falls inside one.
    std::string note = "Hôm nay mẹ mệt, bé đạp nhiều lắm";
    storeDay("||||||" + note + "||");
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    std::string shown = valueLabel(drive, "note")->getString();
    // The cut falls after the whole word "bé" and the ellipsis follows it directly, without the
    // space that stood there.
    EXPECT_EQ(shown, "Hôm nay mẹ mệt, bé…");
    // A cut by bytes could split a letter such as "ệ" and leave a text that cannot be drawn
    // properly.
    EXPECT_TRUE(isValidUtf8(shown));
    // The shortening belongs to the row's label alone. If the box held the short form, the next
    // save of this dialog would store it and lose the rest.
    EXPECT_EQ(box(drive, "note")->getText(), note);
}

TEST_F(ListNoteTest, TheEditBoxesTakeAtMost2000Characters) {
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    std::string many;
    for (int i = 0; i < 2100; ++i) many += "ệ";
    typeInto(drive, ListNote::kNote, "note", many);
    // The limit counts characters, not bytes: of the 2100 typed, 2000 stay. "ệ" takes three bytes
    // in UTF-8, so the saved field below measures 6000.
    EXPECT_EQ(nm::utf8Length(box(drive, "note")->getText()), 2000u);
    tapItem(drive, ListNote::kSave);
    EXPECT_EQ(DayRecord::fromStoredValue(dayValue()).field(DayField::Note).size(), 6000u);
}

// A stored field longer than any box takes (a restored backup, an old
// store, another program): the dialog shows its first 2000 characters, and
// the field is stored back cut only when the user saves that dialog.
TEST_F(ListNoteTest, AnOversizedFieldShowsItsFirst2000CharactersAndIsCutOnlyWhenSaved) {
    std::string text;
    for (int i = 0; i < 550; ++i) text += "mệt ";  // 2200 characters
    storeDay("|" + text + "||||||");
    const std::string stored = dayValue();
    tk::TestDriver drive(context, 1080, 2340);
    open(drive);
    // substr takes bytes while the limit is in characters, so the boundary is looked up. "mệt " is
    // four characters and six bytes: 2000 characters are 500 repeats, or 3000 bytes.
    const std::string first2000 = text.substr(0, utf8BoundaryAfter(text, ListNote::kMaxNoteLength));
    EXPECT_EQ(box(drive, "symptoms")->getText(), first2000);

    typeInto(drive, ListNote::kSymptoms, "symptoms", "");
    tapItem(drive, ListNote::kClose);
    tapRow(drive, ListNote::kIntercourse);  // another field's change keeps this one whole
    // The box holds just the first 2000 characters, so a change to another field must be written
    // from the record as it was read and not from what the boxes show.
    EXPECT_EQ(DayRecord::fromStoredValue(dayValue()).field(DayField::Symptoms), text);

    typeInto(drive, ListNote::kSymptoms, "symptoms", "");
    tapItem(drive, ListNote::kSave);
    // Saving runs the text through the free-text filter, so the expected value is filtered in the
    // same way.
    EXPECT_EQ(DayRecord::fromStoredValue(dayValue()).field(DayField::Symptoms), cleanFreeText(first2000));
    EXPECT_NE(dayValue(), stored);
}

TEST_F(ListNoteTest, AdvertsFollowTheFlag) {
    tk::TestDriver drive(context, 1080, 2340);
    EXPECT_TRUE(settings::setAdAllowed(*store, true));
    open(drive);
    // The list is compared as a whole: building the screen makes this one call to the host and no
    // other.
    EXPECT_EQ(host->names(), std::vector<std::string>{"showBannerAds"});
    host->clear();
    tapRow(drive, ListNote::kMoods);
    // With adverts allowed, opening a dialog takes the banner away, so that it does not stand over
    // the dialog.
    EXPECT_EQ(host->names(), std::vector<std::string>{"hideBannerAds"});

    EXPECT_TRUE(settings::setAdAllowed(*store, false));
    // The calls made so far belong to the first half. With the record emptied, the final check
    // covers building, opening, closing and leaving with the flag off.
    host->clear();
    open(drive);
    tapRow(drive, ListNote::kMoods);
    tapItem(drive, ListNote::kClose);
    drive.back();
    EXPECT_TRUE(onHome(drive));
    EXPECT_TRUE(host->calls().empty());
}

TEST_F(ListNoteTest, OnAShortWindowTheLastRowIsReachedByScrollingAndItsDialogFits) {
    tk::TestDriver drive(context, 960, 640);
    auto screen = open(drive);
    auto note = visibleByTag(drive, ListNote::kNote);
    // The driver's y grows from the foot of the window, so a small value means low down. This
    // confirms that the row really needs the scroll; on a taller layout the test would prove
    // nothing.
    ASSERT_LT(drive.centreOf(*note).y, 40);  // cut off by the window's foot at first
    drive.drag(480, 100, 480, 900, 16);
    drive.advance(2);
    // The row has moved with the list, so its centre is read again after the scrolling has
    // settled.
    auto at = drive.centreOf(*note);
    ASSERT_GT(at.y, 40);
    ASSERT_LT(at.y, 600);
    drive.tap(at.x, at.y);
    ASSERT_EQ(screen->openDialogTag(), ListNote::kNote);

    // The save item is on screen and works.
    auto save = visibleByTag(drive, ListNote::kSave);
    auto s = drive.centreOf(*save);
    EXPECT_GT(s.y, 0);
    EXPECT_LT(s.y, 640);
    drive.tap(*box(drive, "note"));
    drive.type("short");
    // The tap goes to the point measured above, so it works just when the item can be reached
    // inside the 640 of the window.
    drive.tap(s.x, s.y);
    EXPECT_EQ(dayValue(), "||||||short||");
}

// The way in from the home calendar and back: the day is marked once it has
// a note.
TEST_F(ListNoteTest, ADayOpenedFromTheHomeCalendarIsMarkedThereAfterItsFirstNote) {
    std::tm now = march14();
    now.tm_mday = 15;
    // A negative value lets mktime find out whether summer time applies, so the clock reads 09:00
    // local time in whatever zone the test runs.
    now.tm_isdst = -1;
    context.clock().setFixed(std::mktime(&now));
    std::tm start = march14();
    start.tm_mday = 1;
    start.tm_mon = 0;
    start.tm_hour = 0;
    start.tm_isdst = -1;
    EXPECT_TRUE(settings::setStartDate(*store, int(std::mktime(&start))));
    // 280 days of 86400 seconds each, the forty weeks from start to due date. The 14th of March
    // then lies inside the stored span, and a day before the fixed today.
    EXPECT_TRUE(settings::setEndDate(*store, int(std::mktime(&start)) + 280 * 86400));
    registerAllScreens(context);  // the real home this time

    tk::TestDriver drive(context, 1080, 2340);
    drive.run(MainScreen::createScene(ctx()));
    drive.frame();
    // The cell is looked up afresh at each call, because returning home builds a new calendar and
    // an old pointer would show the earlier one. Tag 14 is the day of the month; other nodes may
    // carry the same number, so a visible Button is asked for.
    auto cell = [&] {
        for (auto& n : drive.findAllByTag(14))
            if (auto b = std::dynamic_pointer_cast<tk::Button>(n); b && b->isVisibleInTree()) return b;
        return std::shared_ptr<tk::Button>();
    };
    ASSERT_TRUE(cell());
    // Kept as a copy of the file name, to be compared after this calendar is gone.
    const std::string unmarked = cell()->normalImage();
    drive.tap(*cell());

    auto scene = ctx().director().runningScene();
    auto* note = dynamic_cast<ListNote*>(scene->getChildren().front().get());
    ASSERT_TRUE(note);
    // The tap has to pass the right month and year along with the day, and the key shows all
    // three.
    EXPECT_EQ(note->dayKey(), kDay);
    tapRow(drive, ListNote::kIntercourse);
    // No dialog is open, so a single press leaves for home.
    drive.back();

    ASSERT_TRUE(cell());
    EXPECT_NE(cell()->normalImage(), unmarked);
    EXPECT_EQ(cell()->normalImage(), "img/bt/btExPreiods.png");
    EXPECT_EQ(dayValue(), "true||||||||");
}

// A store that another program has locked for writing (or a disk that
// refuses): the user is told that her change was not saved, the screen shows
// what is stored, and nothing half-written is left.
TEST(ListNoteWrites, AChangeThatCannotBeStoredIsReportedAndTheScreenShowsWhatIsStored) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test processes that run side by side out of each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("nm-locked-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "ninemoons.db").string();
    {
        auto opened = KeyValueStore::open(file, std::chrono::milliseconds(0));  // fail at once
        ASSERT_TRUE(opened) << opened.error();
        AppContext context(std::move(*opened), std::make_unique<RecordingHost>());
        context.resources().setRoots({NM_ASSETS_DIR});
        context.resources().setSearchPaths({"fonts", "lang"});
        registerAllScreens(context);
        tk::TestDriver drive(context, 1080, 2340);
        drive.run(ListNote::createScene(context, march14()));

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // The lock is taken at once and held until the rollback, so the screen's writes in between
        // meet a busy database.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string before = interIcon(drive);
        tapRow(drive, ListNote::kIntercourse);
        // The driver's list keeps all the messages shown so far, so the counts here rise by one
        // for each failed change.
        ASSERT_EQ(drive.messages().size(), 1u);
        EXPECT_EQ(drive.messages()[0].text, LocalizedString(context, std::string("wNotSaved")));
        // The row must not show the tap as done: the icon stays as the store has it.
        EXPECT_EQ(interIcon(drive), before);
        drive.back();  // dismisses the notice

        typeInto(drive, ListNote::kSymptoms, "symptoms", "cramps");
        tapItem(drive, ListNote::kSave);
        EXPECT_EQ(drive.messages().size(), 2u);
        auto shown = valueLabel(drive, "symptoms");
        // A hidden label and an empty one both count as showing no value. What may not appear is
        // "cramps", which was never stored.
        EXPECT_TRUE(!shown->isVisible() || shown->getString().empty()) << shown->getString();
        drive.back();
        // The lock goes before the store is looked at, so that the checks below read what was
        // really left in the file.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        EXPECT_EQ(settings::listNote(context.store()), "");  // neither the index nor the value
        // An index entry without a value would mark a day that has no notes, so the two writes
        // must fail together.
        EXPECT_FALSE(context.store().contains(kDay));
        tapRow(drive, ListNote::kIntercourse);  // the store works again, and so does the screen
        EXPECT_EQ(context.store().getString(kDay), "true||||||||");
        // Still two messages: the change that went through is not reported as a failure.
        EXPECT_EQ(drive.messages().size(), 2u);
    }
    // The block has ended, so the context and its store are closed before their directory is
    // deleted.
    fs::remove_all(dir);
}

// A read that fails when the screen is built (a bad sector, a file that
// another program holds) is not taken for a day without notes: the screen
// says so, and no tap or save puts a part of the record over the whole one.
TEST(ListNoteReads, ADayThatCouldNotBeReadIsSaidSoAndNothingIsWrittenOverIt) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("nm-unread-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "ninemoons.db").string();
    // Installed before the store is opened, because SQLite ties a connection to its file layer at
    // the moment of opening.
    nmtest::FaultVfs& vfs = nmtest::FaultVfs::install();  // this test's process only
    {
        auto opened = KeyValueStore::open(file);
        ASSERT_TRUE(opened) << opened.error();
        AppContext context(std::move(*opened), std::make_unique<RecordingHost>());
        context.resources().setRoots({NM_ASSETS_DIR});
        context.resources().setSearchPaths({"fonts", "lang"});
        registerAllScreens(context);
        ASSERT_TRUE(settings::setListNote(context.store(), std::string(kDay) + ","));
        // All the fields but the first are filled, so a record rebuilt from an empty one would be
        // seen at once in the final comparison.
        ASSERT_TRUE(context.store().setString(kDay, "|tired|calm|36.10|50.00|iron|walk|3|"));
        tk::TestDriver drive(context, 1080, 2340);
        {
            // Another program's write, so that the next read must reach the disk.
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "INSERT INTO kv VALUES('isAbs', 0, 0)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
        }
        // Reads fail just while the screen is being built. Afterwards the store works again, so
        // the refusals below have to come from the screen remembering that it never got the day,
        // not from the store.
        vfs.failReads(true);
        drive.run(ListNote::createScene(context, march14()));
        vfs.failReads(false);
        ASSERT_EQ(drive.messages().size(), 1u);
        EXPECT_EQ(drive.messages()[0].text, LocalizedString(context, std::string("wReadFail")));
        drive.back();

        tapRow(drive, ListNote::kIntercourse);
        // One message for the failed read and one for each refused change, so the user is told
        // again at the tap and at the save.
        EXPECT_EQ(drive.messages().size(), 2u);
        drive.back();
        typeInto(drive, ListNote::kSymptoms, "symptoms", "cramps");
        tapItem(drive, ListNote::kSave);
        EXPECT_EQ(drive.messages().size(), 3u);
        // A screen that took the failed read for an empty day would have stored "true||||||||" at
        // the tap, and the seven other fields would be lost.
        EXPECT_EQ(context.store().getString(kDay), "|tired|calm|36.10|50.00|iron|walk|3|");
        EXPECT_EQ(settings::listNote(context.store()), std::string(kDay) + ",");
    }
    fs::remove_all(dir);
}

}  // namespace
