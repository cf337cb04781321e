// The settings screen and its five panels, driven as a user drives them:
// taps and drags on the rows, taps on the choices, typing into the passcode
// box, save, close and the back key; checked against what the screen shows,
// what the store holds and what the next start does.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "LayoutCheck.h"
#include "ScreenTestSupport.h"
#include "model/DayRecord.h"
#include "model/Passcode.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/charts/ShowChart.h"
#include "screens/home/PassLogin.h"
#include "screens/online/SaveData.h"
#include "screens/settings/SettingLayer.h"
#include "screens/settings/SettingsPanel.h"
#include "toolkit/Button.h"
#include "toolkit/Events.h"
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "toolkit/ScrollView.h"
#include "toolkit/Url.h"
#include "context/FastCode.h"

namespace nmtest {
namespace {

using nm::SettingLayer;
using Panel = SettingLayer::Panel;

// The normal picture of a choice button that is marked as chosen. Tests compare image(tag) with
// it; for an unmarked button they only require a different picture, so the plain picture may
// change without touching them.
constexpr char kChosen[] = "img/bannerBT.png";

// Helpers for one settings screen at a time. Controls are looked up by tag or name at the moment
// of use, because a language or text size choice replaces the whole screen and a node kept from
// before would belong to the old one.
class Settings : public ScreenTest {
protected:
    // The returned reference is to the screen as just built. After a choice that rebuilds the
    // screen, use screen() instead, which asks for the running one again.
    SettingLayer& open(PixelSize size = kPhone) {
        run(SettingLayer::createScene, size);
        SettingLayer* screen = screenAs<SettingLayer>();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    SettingLayer* screen() const { return screenAs<SettingLayer>(); }
    // -1 comes from the screen itself and means the list shows with no panel open; -2 means
    // another screen is running. A test that expects -1 therefore also proves that settings was
    // not left.
    int openPanel() const { return screen() ? screen()->openPanelIndex() : -2; }

    // The control with this tag that the user can see (a panel's back and
    // close items share tag 19: `name` tells them apart).
    tk::NodePtr visible(int tag, const std::string& name = "") {
        // Panels share tags such as kClose and kConfirm, and a closed panel's controls are still
        // found by tag. Taking the first match that is visible in the tree picks the open panel's
        // control; a name is needed where one panel holds two items with the same tag.
        for (auto& n : drive().findAllByTag(tag))
            if (n->isVisibleInTree() && (name.empty() || n->getName() == name)) return n;
        return nullptr;
    }
    // The assertion ends this helper, not the test that called it, so after a missing control the
    // test goes on and its later checks may fail too.
    void tapVisible(int tag, const std::string& name = "") {
        auto node = visible(tag, name);
        ASSERT_NE(node, nullptr) << "nothing visible tagged " << tag << " " << name;
        drive().tap(*node);
    }
    // Gives an empty string when no node has the tag or the node is not a button, so a check for
    // the chosen picture then fails instead of crashing.
    std::string image(int tag) {
        auto button = std::dynamic_pointer_cast<tk::Button>(drive().findByTag(tag));
        return button ? button->normalImage() : "";
    }
    // The cast is unchecked: the node of this name must exist and be an EditBox. The panel's boxes
    // can be read while the panel is closed, which the tests use after a save.
    tk::EditBox& passBox() { return static_cast<tk::EditBox&>(*drive().findByName("passcode")); }
    tk::EditBox& againBox() { return static_cast<tk::EditBox&>(*drive().findByName("passcodeAgain")); }
    // The same digits in both boxes, the second reached with Tab.
    void typePasscode(const std::string& digits) {
        // The tap gives the first box the keyboard; without it the digits would depend on where
        // the focus was left. Each box applies its own length limit, so "0123456" leaves "012345"
        // in both.
        drive().tap(passBox());
        drive().type(digits);
        drive().key(tk::KeyCode::Tab);
        drive().type(digits);
    }
    std::string titleText() {
        // The search starts at "content", the list's own part of the screen, because every panel
        // has a child called "title" as well.
        auto title = std::dynamic_pointer_cast<tk::Label>(
            findIn(drive().findByName("content"), [](const tk::Node& n) { return n.getName() == "title"; }));
        return title ? title->getString() : "";
    }
};

TEST_F(Settings, AFreshInstallShowsMondayAndDisableChosen) {
    open();
    EXPECT_EQ(openPanel(), -1);
    tapVisible(SettingLayer::kWeekStartRow);
    EXPECT_EQ(openPanel(), int(Panel::WeekStart));
    EXPECT_EQ(image(SettingLayer::kMonday), kChosen);
    EXPECT_NE(image(SettingLayer::kSunday), kChosen);
    // Closes the first panel so that the list's rows are visible again; tapVisible would not find
    // the next row behind an open panel.
    drive().back();
    tapVisible(SettingLayer::kAbstinenceRow);
    EXPECT_EQ(openPanel(), int(Panel::Abstinence));
    EXPECT_EQ(image(SettingLayer::kDisable), kChosen);
    EXPECT_NE(image(SettingLayer::kEnable), kChosen);
}

TEST_F(Settings, SundayIsStoredAtOnceAndShownChosenOnTheNextVisit) {
    // The visit ends on the home screen, so the store needs a pregnancy, as in the other tests
    // here that expect MainScreen.
    storePregnancyStartedDaysAgo(40);
    open();
    tapVisible(SettingLayer::kWeekStartRow);
    tapVisible(SettingLayer::kSunday);
    // Read straight after the tap, with no save item pressed in between: the choice itself is what
    // writes the store.
    EXPECT_FALSE(nm::settings::isMonFirst(*m_store));
    EXPECT_EQ(image(SettingLayer::kSunday), kChosen);
    EXPECT_NE(image(SettingLayer::kMonday), kChosen);
    EXPECT_EQ(openPanel(), int(Panel::WeekStart));  // the panel stays open

    // One back key closes the panel, the next leaves for home.
    drive().back();
    EXPECT_EQ(openPanel(), -1);
    EXPECT_TRUE(drive().findByName("content")->isVisibleInTree());
    drive().back();
    drive().advance(0.1);
    ASSERT_NE(screenAs<nm::MainScreen>(), nullptr);

    // A second screen has nothing but the store to learn the choice from, so the mark on Sunday
    // shows that the setting is read back when the panel is built.
    open();
    tapVisible(SettingLayer::kWeekStartRow);
    EXPECT_EQ(image(SettingLayer::kSunday), kChosen);
    EXPECT_NE(image(SettingLayer::kMonday), kChosen);
}

// Goes both ways, since a first tap alone would not show that the stored value can be turned off
// again or that the mark moves back.
TEST_F(Settings, AbstinenceIsStoredAtOnce) {
    open();
    tapVisible(SettingLayer::kAbstinenceRow);
    tapVisible(SettingLayer::kEnable);
    EXPECT_TRUE(nm::settings::isAbs(*m_store));
    EXPECT_EQ(image(SettingLayer::kEnable), kChosen);
    tapVisible(SettingLayer::kDisable);
    EXPECT_FALSE(nm::settings::isAbs(*m_store));
    EXPECT_EQ(image(SettingLayer::kDisable), kChosen);
    EXPECT_NE(image(SettingLayer::kEnable), kChosen);
}

TEST_F(Settings, VietnameseRebuildsTheScreenInVietnameseWithVietnameseChosen) {
    // Kept only as an address to compare with. The language choice replaces this screen, so the
    // pointer must not be used to reach the old one afterwards.
    SettingLayer* before = &open();
    EXPECT_EQ(titleText(), "Settings");
    tapVisible(SettingLayer::kLanguageRow);
    tapVisible(SettingLayer::kVietnamese);

    // The store is checked before the texts: the new screen takes its language from there, so a
    // wrong title with a right value here points at the rebuild.
    EXPECT_EQ(nm::settings::language(*m_store), nm::kLanguageVietnamese);
    ASSERT_NE(screen(), nullptr);
    EXPECT_NE(screen(), before);
    EXPECT_EQ(openPanel(), -1);  // the new screen shows its list
    EXPECT_EQ(titleText(), "Cài đặt");
    EXPECT_NE(drive().findByText("Ngôn ngữ"), nullptr);

    tapVisible(SettingLayer::kLanguageRow);
    EXPECT_EQ(image(SettingLayer::kVietnamese), kChosen);
    EXPECT_NE(image(SettingLayer::kEnglish), kChosen);
    // And back: pressing English rebuilds again, in English.
    tapVisible(SettingLayer::kEnglish);
    EXPECT_EQ(titleText(), "Settings");
}

TEST_F(Settings, AMessageBoxShownAfterALanguageChangeSpeaksTheNewLanguage) {
    open();
    // Shows a box, reads the caption of its OK button and takes the box away again, so that the
    // next tap reaches the settings rows. Returns an empty string when the button or its label is
    // missing.
    auto okCaption = [this] {
        ctx().messages().show(nm::LocalizedString(ctx(), "Message"), nm::LocalizedString(ctx(), "wInter"));
        drive().frame();
        // The box hangs in the director's overlay, not in the running scene, so rebuilding the
        // settings screen does not by itself renew its caption. That is why this is tested apart
        // from the screen's own texts.
        auto ok = findIn(ctx().director().overlay().shared_from_this(),
                         [](const tk::Node& n) { return n.getName() == "messagebox.ok"; });
        std::string caption;
        if (ok)
            for (const auto& c : ok->getChildren())
                if (auto* label = dynamic_cast<tk::Label*>(c.get())) caption = label->getString();
        ctx().messages().dismiss();
        return caption;
    };
    // A box is shown once before any change on purpose: a caption kept from the first showing
    // would then still read "OK" after the switch to Vietnamese.
    EXPECT_EQ(okCaption(), "OK");
    tapVisible(SettingLayer::kLanguageRow);
    tapVisible(SettingLayer::kVietnamese);
    EXPECT_EQ(okCaption(), "Đồng ý");
    tapVisible(SettingLayer::kLanguageRow);
    tapVisible(SettingLayer::kEnglish);
    EXPECT_EQ(okCaption(), "OK");
}

TEST_F(Settings, AChosenTextSizeIsStoredAndDrawsEveryLabelOfTheRebuiltScreensLarger) {
    open();
    // The height of one row title stands for the drawn text size. The label is looked up on each
    // call because every choice builds the list anew.
    auto titleHeight = [this] {
        auto title = std::dynamic_pointer_cast<tk::Label>(drive().findByName("title.firstDOW"));
        return title ? title->getContentSize().height : 0.f;
    };
    // Measured on a fresh install, before any choice, and used as the base for all three sizes
    // below. Zero would mean that the label was not found, and the comparisons would then prove
    // nothing.
    const float normal = titleHeight();
    ASSERT_GT(normal, 0);
    // The order matters: the screen starts at the normal size, so beginning with the largest makes
    // each step a real change, and ending with normal shows that the text also shrinks back.
    const std::pair<int, nm::settings::TextSize> choices[] = {{SettingLayer::kTextLargest, nm::settings::TextSize::Largest},
                                                              {SettingLayer::kTextLarge, nm::settings::TextSize::Large},
                                                              {SettingLayer::kTextNormal, nm::settings::TextSize::Normal}};
    for (const auto& [tag, size] : choices) {
        SCOPED_TRACE(tag);
        tapVisible(SettingLayer::kTextSizeRow);
        tapVisible(tag);
        drive().frame();
        EXPECT_EQ(nm::settings::textSize(*m_store), size);
        // The list is built again at once, its labels at the new size.
        EXPECT_EQ(screen()->openPanelIndex(), -1);
        // The allowance is a tenth of the normal height. With a normal height of 100 and a scale
        // of 1.3, heights from 120 to 140 pass, while an unchanged 100 fails.
        EXPECT_NEAR(titleHeight(), normal * nm::settings::textScale(size), 0.1f * normal);
        // The panel shows the stored size as chosen.
        tapVisible(SettingLayer::kTextSizeRow);
        // Compares two truths for each of the three buttons: it has the chosen picture exactly
        // when it is the one tapped. This catches a second mark left behind as well as a missing
        // one.
        for (int other : {SettingLayer::kTextNormal, SettingLayer::kTextLarge, SettingLayer::kTextLargest})
            EXPECT_EQ(image(other) == kChosen, other == tag) << other;
        // Back to the list, where the next round looks for the text size row.
        drive().back();
    }
    // Other screens and the message boxes take it too.
    ASSERT_TRUE(nm::settings::setTextSize(*m_store, nm::settings::TextSize::Largest));
    // The size was written straight to the store, so it is the building of the chart screen that
    // has to pick it up; no settings screen is there to pass it on.
    run(nm::ShowChart::createScene);
    auto chartTitle = std::dynamic_pointer_cast<tk::Label>(drive().findByName("chartTitle"));
    ASSERT_TRUE(chartTitle);
    // Kept as a number because chartTitle is pointed at the next screen's label a few lines below.
    const float largest = chartTitle->getContentSize().height;
    ASSERT_TRUE(nm::settings::setTextSize(*m_store, nm::settings::TextSize::Normal));
    run(nm::ShowChart::createScene);
    chartTitle = std::dynamic_pointer_cast<tk::Label>(drive().findByName("chartTitle"));
    ASSERT_TRUE(chartTitle);
    // Here the allowance is a tenth of the larger height. If the normal title is 100 high, the
    // largest must lie between about 118 and 144; text that ignored the setting would give 100
    // against 130 and fail.
    EXPECT_NEAR(largest, chartTitle->getContentSize().height * 1.3f, 0.1f * largest);
}

// The parameter is the language name found in the store.
class SettingsForeignLanguage : public Settings, public ::testing::WithParamInterface<const char*> {};

// A stored name that is neither file (another app's, a case slip, a name
// that other panels' buttons carry) marks neither button.
TEST_P(SettingsForeignLanguage, MarksNeitherLanguageButton) {
    // The name is written past the panel, since its buttons can store only the two languages on
    // offer. The screen must still open with it.
    ASSERT_TRUE(nm::settings::setLanguage(*m_store, GetParam()));
    open();
    tapVisible(SettingLayer::kLanguageRow);
    EXPECT_EQ(openPanel(), int(Panel::Language));
    EXPECT_NE(image(SettingLayer::kEnglish), kChosen);
    EXPECT_NE(image(SettingLayer::kVietnamese), kChosen);
}

// No name generator is given, so the cases are numbered 0 to 3; the file names hold dots, which
// test names may not.
INSTANTIATE_TEST_SUITE_P(Values, SettingsForeignLanguage,
                         ::testing::Values("Localized_fr.json", "localized_vn.json", "2", "1"));

TEST_F(Settings, ASixDigitSaveLocksTheNextStartWithExactlyThatCode) {
    storePregnancyStartedDaysAgo(40);
    open();
    tapVisible(SettingLayer::kPasscodeRow);
    // The limit, the keypad and the hiding of the digits are properties of the box, set before
    // anything is typed.
    EXPECT_EQ(passBox().getMaxLength(), 6);
    EXPECT_EQ(passBox().getInputMode(), tk::InputMode::Numeric);
    EXPECT_EQ(passBox().getInputFlag(), tk::InputFlag::Password);
    typePasscode("0123456");  // the seventh digit is refused
    EXPECT_EQ(passBox().getText(), "012345");
    tapVisible(SettingLayer::kConfirm);
    EXPECT_EQ(openPanel(), -1);

    // "12345" guards against treating the code as a number, where the leading zero of "012345"
    // would be lost. "0123456" shows that the refused seventh digit is not part of the code
    // either.
    EXPECT_FALSE(nm::CheckPasscode(*m_store, "12345"));
    EXPECT_FALSE(nm::CheckPasscode(*m_store, "0123456"));
    // The lock screen is run by itself, as the next start of the app would show it. With a
    // passcode stored it stays; without one it goes on to home.
    run(nm::PassLogin::createScene);
    drive().advance(0.1);
    ASSERT_NE(screenAs<nm::PassLogin>(), nullptr);  // the lock holds
    // This is the lock screen's own box, which has the same name as the first box of the settings
    // panel.
    drive().tap(*drive().findByName("passcode"));
    drive().type("012345");
    tapVisible(nm::PassLogin::kLogin);
    drive().advance(0.1);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

TEST_F(Settings, ThePasscodeIsAskedForTwiceAndAMismatchIsRefusedWithAMessage) {
    ASSERT_TRUE(nm::SetPasscode(*m_store, "4321"));
    // The raw stored text is kept, so that the check after the mismatch notices any rewriting of
    // the entry, even one that would still accept the old code.
    std::string stored = m_store->getString(nm::keys::kAppPass);
    open();
    tapVisible(SettingLayer::kPasscodeRow);
    EXPECT_TRUE(passBox().isEditing());  // typing goes to the first box at once
    drive().type("1234");
    drive().enter();  // on to the second box
    EXPECT_TRUE(againBox().isEditing());
    drive().type("1243");
    drive().enter();  // saves, as the save item does

    EXPECT_EQ(m_store->getString(nm::keys::kAppPass), stored);
    ASSERT_TRUE(ctx().messages().isShowing());
    EXPECT_EQ(ctx().messages().history().back().text, nm::LocalizedString(ctx(), "passMismatch"));
    // While the notice is up, Enter goes to the notice and not to the box behind it, so this does
    // not start a second save.
    drive().enter();  // the notice goes
    EXPECT_NE(openPanel(), -1);  // the panel stays for another try
    // After a mismatch the first entry is kept and only the repeat is emptied, so the user needs
    // to type just the second box again, as the end of this test does.
    EXPECT_EQ(passBox().getText(), "1234");
    EXPECT_EQ(againBox().getText(), "");

    // A six-digit code in the first box alone is a mismatch too.
    againBox().setText("");
    // The boxes now hold "1234" and nothing. An empty second box must count as a mismatch; only
    // two empty boxes mean that the lock is to be turned off.
    tapVisible(SettingLayer::kConfirm);
    EXPECT_TRUE(ctx().messages().isShowing());
    ctx().messages().dismiss();

    drive().tap(againBox());
    drive().type("1234");
    tapVisible(SettingLayer::kConfirm);
    // The same first entry with a matching repeat is saved without a notice, and the panel closes
    // by itself.
    EXPECT_FALSE(ctx().messages().isShowing());
    EXPECT_EQ(openPanel(), -1);
    EXPECT_TRUE(nm::CheckPasscode(*m_store, "1234"));
}

// The boxes open empty even when a code is stored, so opening the panel and pressing save without
// typing is already the way to remove the lock.
TEST_F(Settings, AnEmptySaveTurnsTheLockOff) {
    storePregnancyStartedDaysAgo(40);
    ASSERT_TRUE(nm::SetPasscode(*m_store, "4321"));
    open();
    tapVisible(SettingLayer::kPasscodeRow);
    tapVisible(SettingLayer::kConfirm);
    EXPECT_FALSE(nm::settings::hasPasscode(*m_store));

    // With no passcode the lock screen asks for nothing and moves on to home by itself.
    run(nm::PassLogin::createScene);
    drive().advance(0.1);
    EXPECT_NE(screenAs<nm::MainScreen>(), nullptr);
}

// One way of closing the passcode panel without saving.
struct CloseWay {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* name;
    int tag;              // 0: the back key
    const char* itemName; // which item of that tag
};

class SettingsPasscodeClose : public Settings, public ::testing::WithParamInterface<CloseWay> {
protected:
    // The two items are tapped by name because they share one tag; with the tag alone, both cases
    // would press whichever item is found first.
    void closeThePanel() {
        if (GetParam().tag == 0) drive().back();
        else tapVisible(GetParam().tag, GetParam().itemName);
    }
};

// Typing alone stores nothing: every way of closing leaves the passcode as it
// was, shows the banner again (it was hidden while the panel was open) and
// the box is empty when the panel opens again.
TEST_P(SettingsPasscodeClose, StoresNothingAndShowsTheBannerAgain) {
    // A code is stored and adverts are allowed beforehand: the first gives the typing something it
    // could overwrite, the second makes the panel hide and show the banner at all.
    ASSERT_TRUE(nm::SetPasscode(*m_store, "4321"));
    ASSERT_TRUE(nm::settings::setAdAllowed(*m_store, true));
    std::string stored = m_store->getString(nm::keys::kAppPass);
    open();
    tapVisible(SettingLayer::kPasscodeRow);
    // Drops the calls made while the screen and the panel opened, so that the list checked after
    // closing holds just what closing did.
    m_host->clear();
    EXPECT_EQ(passBox().getText(), "");  // the stored passcode is never shown
    // Both boxes get the same digits, so a save would find no mismatch. If closing did save, the
    // stored code would change and the test would see it.
    typePasscode("999");
    closeThePanel();

    EXPECT_EQ(openPanel(), -1);
    EXPECT_EQ(m_store->getString(nm::keys::kAppPass), stored);
    // The whole list is compared, which rules out a second call and a call of another kind, not
    // only a missing one.
    EXPECT_EQ(m_host->names(), std::vector<std::string>{"showBannerAds"});
    // A box that kept the keyboard after closing would go on taking keys meant for the list.
    EXPECT_FALSE(passBox().isEditing());
    m_host->clear();
    tapVisible(SettingLayer::kPasscodeRow);
    EXPECT_EQ(m_host->names(), std::vector<std::string>{"hideBannerAds"});
    EXPECT_EQ(passBox().getText(), "");
}

// The generator turns each case's name into the test's suffix, so a failure tells which way of
// closing broke.
INSTANTIATE_TEST_SUITE_P(Ways, SettingsPasscodeClose,
                         ::testing::Values(CloseWay{"CloseItem", SettingLayer::kClose, "close"},
                                           CloseWay{"BackItem", SettingLayer::kClose, "back"},
                                           CloseWay{"BackKey", 0, ""}),
                         [](const auto& way) { return std::string(way.param.name); });

// The advert setting is left as a fresh install has it. Opening the panel and pressing save are
// both covered, since these are the two moments at which the banner would otherwise be hidden or
// shown again.
TEST_F(Settings, WithoutAdvertsThePasscodePanelLeavesTheBannerAlone) {
    open();
    m_host->clear();
    tapVisible(SettingLayer::kPasscodeRow);
    typePasscode("12");
    tapVisible(SettingLayer::kConfirm);
    // Neither count can be below zero, so a sum of zero means that neither call was made.
    EXPECT_EQ(m_host->count("showBannerAds") + m_host->count("hideBannerAds"), 0);
}

TEST_F(Settings, DeletionLeadsToTheSetupRemovesTheAccountAndKeepsPreferencesAndThePasscode) {
    storePregnancyStartedDaysAgo(40);
    // Each day's notes lie under a key made of the date, and the list names those dates, each
    // followed by a comma. A deletion that cleared only the list would leave these entries behind.
    ASSERT_TRUE(m_store->setString("14-3-2016", "true|cramps||36.60|||||"));
    ASSERT_TRUE(m_store->setString("2-2-2016", "|||||||2|"));
    ASSERT_TRUE(nm::settings::setListNote(*m_store, "14-3-2016,2-2-2016,"));
    ASSERT_TRUE(nm::settings::setUserName(*m_store, "Lan"));
    ASSERT_TRUE(nm::settings::setEmail(*m_store, "lan@example.org"));
    ASSERT_TRUE(nm::settings::setUserId(*m_store, "u-17"));
    // The preferences are set to the opposite of what a fresh install shows: Sunday, abstinence
    // on, Vietnamese. With default values, a deletion that reset them would go unnoticed.
    ASSERT_TRUE(nm::settings::setMonFirst(*m_store, false));
    ASSERT_TRUE(nm::settings::setAbs(*m_store, true));
    ASSERT_TRUE(nm::settings::setLanguage(*m_store, nm::kLanguageVietnamese));
    ASSERT_TRUE(nm::SetPasscode(*m_store, "2468"));

    open();
    tapVisible(SettingLayer::kDeleteRow);
    // The delete panel is left once without confirming, and the notes and the start date are
    // checked before the real deletion follows.
    tapVisible(SettingLayer::kClose, "close");  // close removes nothing
    EXPECT_EQ(nm::settings::listNote(*m_store), "14-3-2016,2-2-2016,");
    EXPECT_NE(nm::settings::startDate(*m_store), 0);

    tapVisible(SettingLayer::kDeleteRow);
    tapVisible(SettingLayer::kConfirm);
    drive().advance(0.1);
    EXPECT_NE(screenAs<nm::GameStart>(), nullptr);

    // Asks whether the key exists instead of reading its value, because a getter could give the
    // same answer for a missing entry and for one that was merely emptied.
    for (const char* gone : {nm::keys::kListNote, nm::keys::kStartDate, nm::keys::kEndDate, nm::keys::kUserName,
                             nm::keys::kUId, nm::keys::kEmail, "14-3-2016", "2-2-2016"})
        EXPECT_FALSE(m_store->contains(gone)) << gone;
    EXPECT_FALSE(nm::settings::isMonFirst(*m_store));
    EXPECT_TRUE(nm::settings::isAbs(*m_store));
    EXPECT_EQ(nm::settings::language(*m_store), nm::kLanguageVietnamese);
    EXPECT_TRUE(nm::CheckPasscode(*m_store, "2468"));
    // An empty code must still be refused, which shows that the lock itself survived and not just
    // some entry that lets everything through.
    EXPECT_FALSE(nm::CheckPasscode(*m_store, ""));
}

TEST_F(Settings, ADragThatStartsOnARowScrollsAndOpensNothingAndALongPressOpensNothing) {
    open();
    auto& list = static_cast<tk::ScrollView&>(*drive().findByName("list"));
    auto row = visible(SettingLayer::kDeleteRow);
    ASSERT_NE(row, nullptr);
    // The drag starts in the middle of a row, the place where a tap would open the panel, so the
    // list has to take the touch away from the row once it moves.
    tk::Vec2 at = drive().centreOf(*row);
    float before = list.scrollY();
    drive().drag(at.x, at.y, at.x, at.y + 300);
    EXPECT_NE(list.scrollY(), before);
    EXPECT_EQ(openPanel(), -1);

    drive().advance(1);  // the list settles
    // The row moved with the list, so its centre is asked for again; the old point may now lie on
    // another row.
    at = drive().centreOf(*row);
    drive().press(at.x, at.y, 0.3);
    EXPECT_EQ(openPanel(), -1);
    // A short tap on the same row does open its panel. This shows that the two checks above passed
    // because of the gesture, not because the row had stopped answering.
    drive().tap(*row);
    EXPECT_EQ(openPanel(), int(Panel::Delete));
}

TEST_F(Settings, RateOpensTheStorePageAndShareCallsTheHostAndTheListStays) {
    std::vector<std::string> opened;
    // Links go into this vector instead of to the system's browser. The vector is captured by
    // reference, so it has to outlive the taps that follow.
    ctx().urls().setOpener([&opened](const std::string& url) { opened.push_back(url); });
    SettingLayer* shown = &open();
    tapVisible(SettingLayer::kRateRow);
    // Comparing the whole vector also makes sure that one tap opens the page once.
    EXPECT_EQ(opened, std::vector<std::string>{nm::settings::storeUrl(*m_store)});
    tapVisible(SettingLayer::kShareRow);
    EXPECT_EQ(m_host->count("shareAppLink"), 1);
    drive().advance(0.1);
    // The address must be the same as before: neither row may rebuild the screen or leave it.
    EXPECT_EQ(screen(), shown);
    EXPECT_EQ(openPanel(), -1);
    EXPECT_TRUE(drive().findByName("content")->isVisibleInTree());
}

// Each exported file goes to the host; the box says, in the user's words,
// where each went: the folder's path for what stayed there, the file names
// for what was downloaded or handed to the phone's share menu.
TEST_F(Settings, TheExportHandsEveryFileToTheHostAndSaysWhereEachWent) {
    // The process number keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nm-export-" + std::to_string(::getpid()));
    // What the host answers for a file, the key of the sentence the box must begin with, and
    // whether the box names the folder.
    struct Case {
        nm::FileHandOff answer;
        const char* wording;
        bool showsFolder;
    };
    const Case cases[] = {
        {nm::FileHandOff::Kept, "exportDone", true},
        {nm::FileHandOff::Downloaded, "exportDownloaded", false},
        {nm::FileHandOff::Shared, "exportShared", false},
    };
    ctx().setExportFolder(folder.string());
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wording);
        // Calls and messages are cleared in each round, so that the counts below belong to one
        // export alone.
        m_host->clear();
        m_host->setHandOff(c.answer);
        ctx().messages().clear();
        tapVisible(SettingLayer::kExportRow);
        ASSERT_FALSE(m_host->calls().empty());
        std::vector<std::string> names;
        for (const auto& call : m_host->calls()) {
            if (call.name != "shareFile") continue;
            // The arguments are the file's path, its content type and the name shown to the user.
            // The count is asserted first because the lines below index all three.
            ASSERT_EQ(call.args.size(), 3u);
            EXPECT_TRUE(std::filesystem::exists(call.args[0])) << call.args[0];
            EXPECT_EQ(std::filesystem::path(call.args[0]).parent_path(), folder);
            names.push_back(call.args[2]);
            // Two kinds of file are expected. A name that does not end in ".csv" has to be
            // announced as a PDF, so a third kind would fail here.
            EXPECT_EQ(call.args[1], call.args[2].ends_with(".csv") ? "text/csv" : "application/pdf") << call.args[2];
        }
        ASSERT_FALSE(names.empty());
        // The table of values is handed over before the other files.
        EXPECT_EQ(names.front(), "ninemoons-2016-03-15.csv");
        ASSERT_EQ(ctx().messages().history().size(), 1u);
        const std::string& text = ctx().messages().history().front().text;
        // rfind with position 0 can match only at the start of the text, so this checks that the
        // message begins with the sentence for this answer.
        EXPECT_EQ(text.rfind(nm::LocalizedString(ctx(), c.wording), 0), 0u) << text;
        // Works both ways: the path must appear when the files stayed in the folder and must be
        // absent when they went elsewhere.
        EXPECT_EQ(text.find(folder.string()) != std::string::npos, c.showsFolder) << text;
        // The line break in front of the name requires every file to begin a line of its own.
        for (const std::string& name : names) EXPECT_NE(text.find("\n" + name), std::string::npos) << text;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(Settings, DeletionRemovesTheFilesExportedForTheMidwifeAndNothingElseOfTheFolder) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("nm-export-delete-" + std::to_string(::getpid()));
    // The test ends by comparing the folder's full content, so files left by an earlier run with
    // the same process number must go first.
    std::filesystem::remove_all(folder);
    storePregnancyStartedDaysAgo(40);
    ctx().setExportFolder(folder.string());
    open();
    // A real export comes first: it creates the folder the lines below write into, and its own
    // files must be gone at the end as well.
    tapVisible(SettingLayer::kExportRow);
    // Takes away the export's notice, which would otherwise receive the next taps, and empties the
    // history that is checked after the deletion.
    ctx().messages().clear();
    // An export of another day, and files that are not exports.
    const char* const others[] = {"ninemoons-2016-02-01.csv", "ninemoons-2016-02-01.pdf"};
    const char* const foreign[] = {"scan.pdf", "ninemoons-notes.csv", "ninemoons-2016-02-01.csv.bak"};
    // Each stream is a temporary, closed at the end of the statement, so the files are complete
    // before the deletion looks at them.
    for (const char* name : others) std::ofstream(folder / name) << "x";
    for (const char* name : foreign) std::ofstream(folder / name) << "x";
    std::filesystem::create_directory(folder / "ninemoons-2016-02-02.csv");  // a folder, not a file

    tapVisible(SettingLayer::kDeleteRow);
    tapVisible(SettingLayer::kConfirm);
    drive().advance(0.1);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().filename());
    // The order in which a folder is listed is not defined, so the names are sorted before
    // comparing.
    std::sort(left.begin(), left.end());
    // What goes are plain files named with a date and exactly ".csv" or ".pdf".
    // "ninemoons-2016-02-01.csv.bak" stays for its ending, "ninemoons-notes.csv" for lacking a
    // date, "scan.pdf" for its beginning, and "ninemoons-2016-02-02.csv" because it is a folder.
    EXPECT_EQ(left, (std::vector<std::string>{"ninemoons-2016-02-01.csv.bak", "ninemoons-2016-02-02.csv",
                                              "ninemoons-notes.csv", "scan.pdf"}));
    // A deletion that succeeds says nothing; the box is for one that could not be made.
    EXPECT_TRUE(ctx().messages().history().empty());
    std::filesystem::remove_all(folder);
}

TEST_F(Settings, TheBackupRowOpensTheBackupScreenWhoseBackKeyReturnsHere) {
    open();
    tapVisible(SettingLayer::kBackupRow);
    drive().advance(0.1);
    ASSERT_NE(screenAs<nm::SaveData>(), nullptr);
    // Opening the backup screen must not bring up a message of its own.
    EXPECT_TRUE(drive().messages().empty());
    drive().back();
    EXPECT_NE(screenAs<SettingLayer>(), nullptr);
}

// "ad" is zero until home has been built once; leaving must apply the
// advert rule before home is built, or home's flag would let an advert in.
TEST_F(Settings, WithoutAdvertsLeavingNeverShowsAFullScreenAdvert) {
    storePregnancyStartedDaysAgo(40);
    // Odd seeds leave by the back key, even ones by the bar's back item, so each way is tried with
    // three seeds. Seeding before the screen opens makes every round repeatable.
    for (int seed = 1; seed <= 6; ++seed) {
        ctx().random().seed(seed);
        ASSERT_TRUE(nm::settings::setAdAllowed(*m_store, false));
        open();
        if (seed % 2) drive().back();
        else tapVisible(SettingLayer::kBack);
        drive().advance(0.1);
        ASSERT_NE(screenAs<nm::MainScreen>(), nullptr);
    }
    // The count runs over all six rounds, so a single advert in one of them fails the test.
    EXPECT_EQ(m_host->count("showFullAds"), 0);
}

TEST_F(Settings, EveryMenuItemPressClicks) {
    open();
    tapVisible(SettingLayer::kDeleteRow);
    tapVisible(SettingLayer::kClose, "back");
    tapVisible(SettingLayer::kPasscodeRow);
    tapVisible(SettingLayer::kConfirm);
    // Four taps give two sounds: the delete and passcode rows are list buttons and stay silent,
    // while the back item and the save item click.
    EXPECT_EQ(ctx().sound().playedEffects(), (std::vector<std::string>{"touch.mp3", "touch.mp3"}));
}

// The slide-out menu's settings button reaches the screen from home and from
// the day note screen, and the settings screen carries the menu too.
TEST_F(Settings, TheMenuOpensSettingsFromHomeTheDayNoteAndSettings) {
    storePregnancyStartedDaysAgo(40);
    std::tm day = ctx().clock().localNow();
    // Functions and not ready scenes, so that each scene is built only when its round begins,
    // after the one before has been used.
    const std::function<tk::ScenePtr()> starts[] = {
        [this] { return nm::MainScreen::createScene(ctx()); },
        [this, day] { return nm::ListNote::createScene(ctx(), day); },
        [this] { return SettingLayer::createScene(ctx()); },
    };
    for (const auto& start : starts) {
        run(start);
        drive().advance(0.1);
        // Null when the round starts on home or the day note. When it starts on settings, it is
        // the old screen, and the last check then requires a new one to have been built.
        SettingLayer* before = screen();
        drive().tap(*drive().findByName("menuLeft"));
        // The drawer slides in over this time; its button has to be in place before it can be
        // tapped.
        drive().advance(nm::FastCode::kDrawerOpenSeconds);
        // Searched inside the drawer, because a tag number says nothing about which part of the
        // screen a control belongs to.
        auto settingsButton = findTagIn(drive().findByName("leftDrawer"), nm::FastCode::kMenuSettings);
        ASSERT_NE(settingsButton, nullptr);
        drive().tap(*settingsButton);
        drive().advance(0.1);
        ASSERT_NE(screen(), nullptr);
        EXPECT_NE(screen(), before);
    }
}

// A store another program has locked for writing: a choice that cannot be
// stored leaves the buttons showing what is stored, and a deletion that
// cannot be made is reported and keeps the user, and her notes, where they
// were.
TEST(SettingsWrites, ARefusedChoiceOrDeletionIsReportedAndChangesNothingShown) {
    namespace fs = std::filesystem;
    // This test does without the fixture: it needs a store in a real file, which a second
    // connection can open and lock, and so it builds its own context around that file.
    fs::path dir = fs::temp_directory_path() / ("nm-settings-locked-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "ninemoons.db").string();
    {
        // The store lives inside this block, so it is closed before the folder is removed at the
        // end.
        auto opened = nm::KeyValueStore::open(file);
        ASSERT_TRUE(opened) << opened.error();
        nm::AppContext context(std::move(*opened), std::make_unique<nm::RecordingHost>());
        context.resources().setRoots({NM_ASSETS_DIR});
        context.resources().setSearchPaths({"fonts", "lang"});
        nm::registerAllScreens(context);
        ASSERT_TRUE(nm::settings::setStartDate(context.store(), 1457000000));
        ASSERT_TRUE(nm::settings::setListNote(context.store(), "14-3-2016,"));
        tk::TestDriver drive(context, 1080, 2340);
        drive.run(SettingLayer::createScene(context));
        auto* shown = dynamic_cast<SettingLayer*>(context.director().runningScene()->getChildren().front().get());
        ASSERT_NE(shown, nullptr);
        // Does for this context what tapVisible does for the fixture: taps the first visible
        // control with the tag, or fails the test.
        auto tapTag = [&](int tag) {
            for (auto& n : drive.findAllByTag(tag))
                if (n->isVisibleInTree()) return drive.tap(*n);
            ADD_FAILURE() << "nothing visible tagged " << tag;
        };

        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // An exclusive transaction takes its lock at once and not at the first write. It stays
        // open until the rollback below, so the choice and the deletion both meet a locked store.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        tapTag(SettingLayer::kLanguageRow);
        tapTag(SettingLayer::kVietnamese);
        // Asserted, because the next line reads the first message.
        ASSERT_EQ(drive.messages().size(), 1u);
        EXPECT_EQ(drive.messages()[0].text, nm::LocalizedString(context, std::string("wNotSaved")));
        auto vietnamese = std::static_pointer_cast<tk::Button>(drive.findByTag(SettingLayer::kVietnamese));
        EXPECT_NE(vietnamese->normalImage(), kChosen);
        drive.back();  // dismisses the notice
        drive.back();  // closes the panel

        tapTag(SettingLayer::kDeleteRow);
        tapTag(SettingLayer::kConfirm);
        drive.advance(0.1);
        // Messages that were dismissed still count: one from the language choice and one from the
        // deletion make two.
        EXPECT_EQ(drive.messages().size(), 2u);
        // The same screen object is still running, so the failed deletion did not lead to the
        // setup. The panel has closed all the same.
        EXPECT_EQ(context.director().runningScene()->getChildren().front().get(), shown);
        EXPECT_EQ(shown->openPanelIndex(), -1);
        // The lock is given up before the store is read again and before the file is deleted.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_EQ(nm::settings::listNote(context.store()), "14-3-2016,");
        EXPECT_NE(nm::settings::startDate(context.store()), 0);
    }
    fs::remove_all(dir);
}

// --- Layout: every text inside its control, no control under another ---

void collect(const tk::NodePtr& root, const std::function<bool(const tk::Node&)>& pred, std::vector<tk::NodePtr>& out) {
    // A missing root adds nothing, so callers that need nodes have to check the result themselves.
    if (!root) return;
    // A match does not end the search: its children are visited too, so a button and the label
    // inside it can both be collected.
    if (pred(*root)) out.push_back(root);
    for (const auto& child : root->getChildren()) collect(child, pred, out);
}
// Compares the text of the class name, so a derived class that reports another name does not
// match.
bool isClass(const tk::Node& n, const char* name) { return std::string(n.className()) == name; }

// Found only when the fixtures folder is among the resource roots.
constexpr char kLongTexts[] = "Localized_long.json";

// One window size, language and text size; the text size may be left out and is then normal.
struct LayoutCase {
    PixelSize size;
    const char* language;
    nm::settings::TextSize textSize = nm::settings::TextSize::Normal;
};

class SettingsLayout : public Settings, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Roots, language and text size are all set before the screen is opened, since it reads them
    // while it is being built.
    void SetUp() override {
        Settings::SetUp();
        // The long texts come from a fixture (the fixtures hold language
        // files of their own under the shipped names, so only this case
        // looks there first); images and fonts from the shipped assets.
        if (std::string(GetParam().language) == kLongTexts)
            ctx().resources().setRoots({NM_TEST_FIXTURES, NM_ASSETS_DIR});
        ASSERT_TRUE(nm::settings::setLanguage(*m_store, GetParam().language));
        ASSERT_TRUE(nm::settings::setTextSize(*m_store, GetParam().textSize));
        open(GetParam().size);
        m_width = ctx().director().visibleSize().width;
        // The lower edge of the band that holds the menu's corner buttons. A row that can be
        // reached has to end below it.
        m_top = ctx().director().visibleSize().height - nm::SettingsPanel::kCornerBand;
    }

    // Blocks must not overlap each other and must lie on the screen below
    // the menu's corner buttons; every label must lie inside a block.
    void expectFits(const std::vector<tk::NodePtr>& blocks, const std::vector<tk::NodePtr>& labels,
                    const tk::Rect& area) {
        // Each pair is compared once, by starting the inner loop behind the outer one.
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_TRUE(inside(screenBox(*blocks[i]), area)) << describe(*blocks[i]);
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(overlap(screenBox(*blocks[i]), screenBox(*blocks[j])))
                    << describe(*blocks[i]) << " / " << describe(*blocks[j]);
        }
        for (const auto& label : labels) {
            // A label may itself be one of the blocks, as a panel's description is; it then holds
            // itself.
            bool held = std::any_of(blocks.begin(), blocks.end(), [&](const tk::NodePtr& b) {
                return b == label || inside(screenBox(*label), screenBox(*b));
            });
            EXPECT_TRUE(held) << describe(*label);
        }
    }

    // Placeholders until SetUp has the real window size.
    float m_width = 960, m_top = 0;
};

TEST_P(SettingsLayout, RowTextsStayInsideTheirRowsAndTheLastRowCanBeReached) {
    auto content = drive().findByName("content");
    // Texts, not keys: a key shown as itself would be a short word.
    EXPECT_EQ(drive().findByText("firstDOWN"), nullptr);
    std::vector<tk::NodePtr> blocks = {content->getChildByName("bar"), content->getChildByName("headerStrip")};
    // The row tags from week start to backup follow one another without a gap. Export and text
    // size lie outside that run and are added separately; a new row must be added here too, or its
    // label will lie in no block.
    for (int tag = SettingLayer::kWeekStartRow; tag <= SettingLayer::kBackupRow; ++tag)
        blocks.push_back(findTagIn(content, tag));
    blocks.push_back(findTagIn(content, SettingLayer::kExportRow));
    blocks.push_back(findTagIn(content, SettingLayer::kTextSizeRow));
    for (const auto& b : blocks) ASSERT_NE(b, nullptr);
    std::vector<tk::NodePtr> labels;
    collect(content, [](const tk::Node& n) { return isClass(n, "Label"); }, labels);
    // The list's own coordinates run below the visible area; only the width bounds it.
    expectFits(blocks, labels, {0, -1e6f, m_width, 2e6f});

    // Title and description of a row, and the title and the back button of
    // the bar, stay apart; the texts end inside the row's card.
    for (const auto& label : labels) {
        // Titles and descriptions are paired by name: "title.abstine" loses its first six
        // characters, and "abstine" leads to "description.abstine".
        std::string name = label->getName();
        if (name.rfind("title.", 0) != 0) continue;
        auto description = content->getChildByName("description." + name.substr(6));
        ASSERT_NE(description, nullptr) << name;
        EXPECT_FALSE(overlap(screenBox(*label), screenBox(*description))) << describe(*label);
        EXPECT_LE(screenBox(*label).maxX(), m_width - 24) << describe(*label);
        EXPECT_LE(screenBox(*description).maxX(), m_width - 24) << describe(*description);
    }
    EXPECT_FALSE(overlap(screenBox(*content->getChildByName("title")), screenBox(*drive().findByName("back"))));

    auto& list = static_cast<tk::ScrollView&>(*drive().findByName("list"));
    list.jumpToBottom();
    // The jump needs a frame before the rows' places on the screen are read.
    drive().frame();
    // The text size row is the last of the list, so if it fits between the screen's bottom and the
    // corner buttons, every row can be scrolled into reach.
    tk::Rect last = screenBox(*findTagIn(content, SettingLayer::kTextSizeRow));
    EXPECT_GE(last.minY(), 0);
    EXPECT_LE(last.maxY(), m_top);
}

TEST_P(SettingsLayout, EveryPanelFitsBelowTheMenuWithNothingUnderAnotherControl) {
    SettingLayer& settings = *screen();
    const std::pair<int, const char*> panels[] = {
        {SettingLayer::kWeekStartRow, "panel.week"}, {SettingLayer::kAbstinenceRow, "panel.abstinence"},
        {SettingLayer::kPasscodeRow, "panel.passcode"}, {SettingLayer::kLanguageRow, "panel.language"},
        {SettingLayer::kDeleteRow, "panel.delete"}, {SettingLayer::kTextSizeRow, "panel.textSize"},
    };
    for (const auto& [rowTag, panelName] : panels) {
        SCOPED_TRACE(panelName);
        // Through the rows' own dispatcher: at 960 × 640 most rows lie below the fold.
        auto row = std::static_pointer_cast<tk::Button>(drive().findByTag(rowTag));
        // Began and Ended in a row make up a tap for the dispatcher, without a position on the
        // screen.
        settings.onCalenderTouch(*row, tk::TouchPhase::Began);
        settings.onCalenderTouch(*row, tk::TouchPhase::Ended);
        drive().frame();
        auto panel = drive().findByName(panelName);
        ASSERT_TRUE(panel && panel->isVisibleInTree());

        std::vector<tk::NodePtr> blocks, labels;
        collect(panel, [](const tk::Node& n) {
            return n.getName() == "bar" || n.getName() == "description" || n.getName() == "confirm" ||
                   n.getName() == "close" || isClass(n, "Button") || isClass(n, "EditBox");
        }, blocks);
        collect(panel, [](const tk::Node& n) { return isClass(n, "Label") && n.isVisibleInTree(); }, labels);
        // Guards the checks below: with few or no blocks collected, comparing them for overlaps
        // would pass without testing anything.
        EXPECT_GE(blocks.size(), 3u);
        // On the screen and clear of the menu's corner buttons (a short
        // window's narrower frame passes beside them).
        const tk::Size visible = ctx().director().visibleSize();
        expectFits(blocks, labels, {0, 0, visible.width, visible.height});
        for (const char* corner : {"menuLeft", "menuRight"}) {
            auto button = drive().findByName(corner);
            ASSERT_TRUE(button) << corner;
            for (const auto& b : blocks)
                EXPECT_FALSE(overlap(screenBox(*b), screenBox(*button))) << describe(*b) << " / " << corner;
        }
        // The back item is looked for inside this panel, because the other panels and the list's
        // bar have items of the same name.
        EXPECT_FALSE(overlap(screenBox(*panel->getChildByName("title")), screenBox(*findIn(panel, [](const tk::Node& n) {
                                 return n.getName() == "back";
                             }))));
        drive().back();
        EXPECT_EQ(settings.openPanelIndex(), -1);
    }
}

// Test names allow only letters, digits and underscores, so the file name is cut:
// "Localized_long.json" has 19 characters, and 4 of them from position 10 give "long". At 960 by
// 640 with the largest text the name is "960x640_long_largest". The language file names must keep
// this pattern, and the suffixes must stay in the order of the TextSize values.
std::string layoutCaseName(const ::testing::TestParamInfo<LayoutCase>& c) {
    std::string file = c.param.language;
    const char* textSizes[] = {"", "_large", "_largest"};
    return std::to_string(c.param.size.width) + "x" + std::to_string(c.param.size.height) + "_" +
           file.substr(10, file.size() - 15) + textSizes[static_cast<int>(c.param.textSize)];
}

// Both windows are tried with all three languages at the normal size. The larger sizes are added
// where space is tightest: the long texts at the largest size in both windows, and Vietnamese at
// the large size on the phone.
INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, SettingsLayout,
                         ::testing::Values(LayoutCase{kPhone, nm::kLanguageEnglish},
                                           LayoutCase{kPhone, nm::kLanguageVietnamese},
                                           LayoutCase{kPhone, kLongTexts},
                                           LayoutCase{kLandscape, nm::kLanguageEnglish},
                                           LayoutCase{kLandscape, nm::kLanguageVietnamese},
                                           LayoutCase{kLandscape, kLongTexts},
                                           LayoutCase{kPhone, kLongTexts, nm::settings::TextSize::Largest},
                                           LayoutCase{kPhone, nm::kLanguageVietnamese, nm::settings::TextSize::Large},
                                           LayoutCase{kLandscape, kLongTexts, nm::settings::TextSize::Largest}),
                         layoutCaseName);

TEST_F(Settings, ADescriptionTooLongForOneLineWrapsInsideItsRow) {
    // The fixtures come first so that the long language file is found; fonts and pictures still
    // come from the shipped assets.
    ctx().resources().setRoots({NM_TEST_FIXTURES, NM_ASSETS_DIR});
    ASSERT_TRUE(nm::settings::setLanguage(*m_store, kLongTexts));
    open();
    auto description = std::dynamic_pointer_cast<tk::Label>(drive().findByName("description.abstine"));
    ASSERT_NE(description, nullptr);
    // Exactly two lines: one would mean that the text is not long enough to test wrapping, and the
    // row must then still enclose both lines and the title.
    EXPECT_EQ(description->lineCount(), 2);
    tk::Rect row = screenBox(*drive().findByTag(SettingLayer::kAbstinenceRow));
    EXPECT_TRUE(inside(screenBox(*description), row));
    EXPECT_TRUE(inside(screenBox(*drive().findByName("title.abstine")), row));
}

}  // namespace
}  // namespace nmtest
