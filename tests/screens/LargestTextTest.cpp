// Every screen, its panels and dialogs at the largest text size, at the
// phone's shape and the desktop window's, in both languages: no text lies
// under another and none leaves the screen. A button's caption lies on its
// button and is counted as the button, as is a picture inside the larger
// touch area that answers for it. Text in a list is checked where the list shows it:
// a row scrolled out of the list's window is the list's business, not the
// layout's.
#include <functional>
#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "OnlineTestSupport.h"
#include "context/FastCode.h"
#include "model/Passcode.h"
#include "model/Settings.h"
#include "screens/charts/ShowChart.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"
#include "screens/notes/ListNote.h"
#include "screens/online/ChatLayer.h"
#include "screens/online/SaveData.h"
#include "screens/online/SignUpLayer.h"
#include "screens/reminders/ReminderLayer.h"
#include "screens/settings/SettingLayer.h"
#include "screens/tools/ContractionLayer.h"
#include "screens/tools/KickLayer.h"
#include "toolkit/Button.h"
#include "toolkit/Menu.h"

namespace nmtest {
namespace {

struct LargestCase {
    PixelSize size;
    const char* language;
};

class LargestText : public OnlineScreenTest, public ::testing::WithParamInterface<LargestCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(nm::settings::setLanguage(*m_store, GetParam().language));
        ASSERT_TRUE(nm::settings::setTextSize(*m_store, nm::settings::TextSize::Largest));
    }

    template <class MakeScene>
    void open(MakeScene&& make) {
        run(std::forward<MakeScene>(make), GetParam().size);
    }

    struct Block {
        tk::NodePtr node;
        tk::Rect box;
        tk::Rect within;  // the panel, bubble or list window it must keep to
        bool clipped;     // inside a list: only the part the list shows counts
    };

    static bool isTappable(const tk::Node& n) {
        auto* item = dynamic_cast<const tk::MenuItem*>(&n);
        return (item && item->isEnabled()) || dynamic_cast<const tk::Button*>(&n);
    }

    void collect(const tk::NodePtr& node, tk::Rect within, bool clipped, std::vector<Block>& texts,
                 std::vector<Block>& controls) {
        if (!node->isVisible()) return;
        const std::string kind = node->className();
        const tk::Rect box = screenBox(*node);
        // Lists, and home's page that a drag moves, show what passes through
        // their window; the window of home's page is the screen.
        if (kind == "ScrollView") within = box, clipped = true;
        if (node->getName() == "container" && !clipped) clipped = true;
        if (isTappable(*node)) controls.push_back({node, box, within, clipped});
        if (kind == "Label" || kind == "EditBox") texts.push_back({node, box, within, clipped});
        if (kind == "EditBox") return;  // its own text is inside it
        for (const auto& child : node->getChildren()) collect(child, within, clipped, texts, controls);
    }

    // The screen's texts and controls; a message box or an open drawer
    // covers the screen, so then only what it holds is on top to be read.
    void expectLaidOut(const std::string& screen, const char* covering = nullptr) {
        SCOPED_TRACE(screen);
        drive().frame();
        const tk::Size visible = ctx().director().visibleSize();
        const tk::Rect whole{0, 0, visible.width, visible.height};
        std::vector<Block> texts, controls;
        if (ctx().messages().isShowing())
            collect(ctx().director().overlay().shared_from_this(), whole, false, texts, controls);
        else if (covering)
            collect(drive().findByName(covering), whole, false, texts, controls);
        else
            collect(ctx().director().runningScene(), whole, false, texts, controls);
        ASSERT_FALSE(texts.empty());

        // A caption on its control is the control.
        std::vector<Block> blocks;
        for (const Block& t : texts) {
            bool caption = false;
            const tk::Vec2 centre{t.box.minX() + t.box.size.width / 2, t.box.minY() + t.box.size.height / 2};
            for (const Block& c : controls)
                if (t.node != c.node && c.box.contains(centre)) caption = true;
            if (!caption) blocks.push_back(t);
        }
        // So is a control inside a larger one that answers the same tap (a
        // drawer's picture inside the touch area of its picture and word).
        for (const Block& c : controls) {
            bool part = false;
            for (const Block& d : controls)
                if (c.node != d.node && c.node->getTag() == d.node->getTag() && inside(c.box, d.box)) part = true;
            if (!part && c.box.size.width > 0 && c.box.size.height > 0) blocks.push_back(c);
        }

        // What a list shows of a block, and whether it shows any of it. A
        // block wholly off the screen is not shown either: a closed drawer.
        auto shown = [&](const Block& b) {
            if (!overlap(b.box, whole)) return tk::Rect{};
            if (!b.clipped) return b.box;
            tk::Rect r;
            r.origin.x = std::max(b.box.minX(), b.within.minX());
            r.origin.y = std::max(b.box.minY(), b.within.minY());
            r.size.width = std::min(b.box.maxX(), b.within.maxX()) - r.origin.x;
            r.size.height = std::min(b.box.maxY(), b.within.maxY()) - r.origin.y;
            return r;
        };
        std::erase_if(blocks, [&](const Block& b) {
            tk::Rect r = shown(b);
            return r.size.width <= kHair || r.size.height <= kHair;
        });
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Block& a = blocks[i];
            EXPECT_TRUE(inside(a.box, whole) || a.clipped) << "off the screen: " << describe(*a.node);
            if (a.clipped) {
                EXPECT_TRUE(a.box.minX() >= a.within.minX() - kHair && a.box.maxX() <= a.within.maxX() + kHair)
                    << "wider than its list: " << describe(*a.node);
            }
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                EXPECT_FALSE(overlap(shown(a), shown(blocks[j])))
                    << describe(*a.node) << " / " << describe(*blocks[j].node);
        }
    }

    void tapTag(int tag) {
        auto node = drive().findByTag(tag);
        ASSERT_TRUE(node) << tag;
        drive().tap(*node);
        drive().frame();
    }
    void tapName(const char* name) {
        auto node = drive().findByName(name);
        ASSERT_TRUE(node) << name;
        drive().tap(*node);
        drive().frame();
    }
};

TEST_P(LargestText, TheSetupHomeAndItsDrawerLayOut) {
    open(nm::GameStart::createScene);
    expectLaidOut("setup");
    storePregnancyStartedDaysAgo(7 * 30);
    ASSERT_TRUE(nm::settings::setAppointments(*m_store, {{2016, 3, 20, 9, 30, "Scan at the hospital"}}));
    open(nm::MainScreen::createScene);
    expectLaidOut("home");
    drive().wheel(480, 1000, -20);
    expectLaidOut("home, scrolled to the calendar");
    tapName("menuLeft");
    drive().advance(nm::FastCode::kDrawerOpenSeconds + 0.1);
    expectLaidOut("home, drawer open", "leftDrawer");
}

TEST_P(LargestText, TheDayNoteAndEachOfItsDialogsLayOut) {
    std::tm day{};
    day.tm_mday = 14, day.tm_mon = 2, day.tm_year = 116, day.tm_hour = 9;
    open([&](nm::AppContext& c) { return nm::ListNote::createScene(c, day); });
    expectLaidOut("day note");
    for (int dialog = nm::ListNote::kSymptoms; dialog <= nm::ListNote::kNote; ++dialog) {
        open([&](nm::AppContext& c) { return nm::ListNote::createScene(c, day); });
        tapTag(dialog);
        expectLaidOut("day note dialog " + std::to_string(dialog));
    }
}

TEST_P(LargestText, TheSettingsAndEachOfTheirPanelsLayOut) {
    open(nm::SettingLayer::createScene);
    expectLaidOut("settings");
    for (int row : {nm::SettingLayer::kWeekStartRow, nm::SettingLayer::kAbstinenceRow,
                    nm::SettingLayer::kPasscodeRow, nm::SettingLayer::kLanguageRow,
                    nm::SettingLayer::kDeleteRow, nm::SettingLayer::kTextSizeRow}) {
        open(nm::SettingLayer::createScene);
        tapTag(row);
        expectLaidOut("settings panel of row " + std::to_string(row));
    }
}

TEST_P(LargestText, TheLockChartsRemindersAndToolsLayOut) {
    ASSERT_TRUE(nm::SetPasscode(*m_store, "2468"));
    open(nm::PassLogin::createScene);
    expectLaidOut("passcode");
    drive().type("1111");
    drive().enter();
    expectLaidOut("passcode after a wrong code");
    ASSERT_TRUE(nm::SetPasscode(*m_store, ""));

    open(nm::ShowChart::createScene);
    expectLaidOut("charts");

    ASSERT_TRUE(nm::settings::setAppointments(*m_store, {{2016, 3, 20, 9, 30, "Scan at the hospital"}}));
    open(nm::ReminderLayer::createScene);
    expectLaidOut("reminders");
    tapName("add");
    expectLaidOut("appointment panel");

    open(nm::KickLayer::createScene);
    expectLaidOut("kick counter");
    open(nm::ContractionLayer::createScene);
    expectLaidOut("contraction timer");
}

TEST_P(LargestText, TheBackupSignUpChatAndAQuestionBoxLayOut) {
    open(nm::SaveData::createScene);
    expectLaidOut("backup");
    open(nm::SignUpLayer::createScene);
    expectLaidOut("sign-up");

    ASSERT_TRUE(nm::settings::setUserName(*m_store, "Lan"));
    open(nm::ChatLayer::createScene);
    reply(Endpoint::ChatList,
          "3|Mai|Has anyone had trouble sleeping in the third trimester? I wake up every two hours.|10:02|"
          "Lan|Yes, a pillow between the knees helped me a lot.|10:04|Hoa|ok|10:05|");
    typeInto("message", "A pillow");
    expectLaidOut("chat");

    ctx().messages().ask(nm::LocalizedString(ctx(), "wNewAccountTitle"), nm::LocalizedString(ctx(), "wNewAccount"),
                         nm::LocalizedString(ctx(), "btNewAccount"), nm::LocalizedString(ctx(), "btNotNow"), [](bool) {});
    expectLaidOut("question box");
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, LargestText,
                         ::testing::Values(LargestCase{kPhone, nm::kLanguageEnglish},
                                           LargestCase{kPhone, nm::kLanguageVietnamese},
                                           LargestCase{kLandscape, nm::kLanguageEnglish},
                                           LargestCase{kLandscape, nm::kLanguageVietnamese}),
                         [](const auto& c) {
                             return std::to_string(c.param.size.width) + "x" + std::to_string(c.param.size.height) +
                                    (std::string(c.param.language) == nm::kLanguageEnglish ? "_en" : "_vn");
                         });

}  // namespace
}  // namespace nmtest
