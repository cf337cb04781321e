// Every control a finger taps on the main screens takes touches over at
// least 48 × 48 pixels at the phone size (1080 × 2340), the least size the
// platforms' guidelines give for a touch target. A tap lands on a control
// anywhere in its content box (Node::hitTest), transparent margin included,
// so that box is what is measured, not the drawn picture.
#include <string>
#include <vector>

#include "LayoutCheck.h"
#include "ScreenTestSupport.h"
#include "model/DayRecord.h"
#include "model/Settings.h"
#include "model/Passcode.h"
#include "screens/charts/ShowChart.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"
#include "screens/notes/ListNote.h"
#include "screens/reminders/ReminderLayer.h"
#include "screens/settings/SettingLayer.h"
#include "screens/tools/ContractionLayer.h"
#include "screens/tools/KickLayer.h"
#include "toolkit/Button.h"
#include "toolkit/Menu.h"
#include "context/FastCode.h"

namespace nmtest {
namespace {

constexpr float kLeastPixels = 48;

class TouchTargets : public ScreenTest {
protected:
    struct Target {
        const tk::Node* node;
        tk::Rect box;  // world (design) units
    };

    // The controls a tap reaches now: visible buttons and enabled menu
    // items whose box lies at least partly on the screen.
    std::vector<Target> targets() {
        std::vector<Target> found;
        const tk::Size visible = ctx().director().visibleSize();
        const tk::Rect screen(0, 0, visible.width, visible.height);
        collect(ctx().director().runningScene(), screen, found);
        collect(ctx().director().overlay().shared_from_this(), screen, found);  // message boxes
        return found;
    }

    void collect(const tk::NodePtr& node, const tk::Rect& screen, std::vector<Target>& found) {
        if (!node || !node->isVisible()) return;
        const auto* item = dynamic_cast<const tk::MenuItem*>(node.get());
        const bool tappable = (item && item->isEnabled()) || dynamic_cast<const tk::Button*>(node.get());
        if (tappable) {
            tk::Rect box = screenBox(*node);
            bool onScreen = box.maxX() > screen.minX() && box.minX() < screen.maxX() && box.maxY() > screen.minY() &&
                            box.minY() < screen.maxY();
            if (onScreen && box.size.width > 0 && box.size.height > 0) found.push_back({node.get(), box});
        }
        for (const auto& child : node->getChildren()) collect(child, screen, found);
    }

    void check(const std::string& screen) {
        const float pixelsPerUnit = float(kPhone.width) / ctx().director().visibleSize().width;
        std::vector<Target> found = targets();
        EXPECT_FALSE(found.empty()) << screen << ": nothing to tap";
        for (const Target& t : found) {
            EXPECT_GE(t.box.size.width * pixelsPerUnit, kLeastPixels - 0.5f) << screen << ": " << name(*t.node);
            EXPECT_GE(t.box.size.height * pixelsPerUnit, kLeastPixels - 0.5f) << screen << ": " << name(*t.node);
        }
    }

    static std::string name(const tk::Node& n) {
        tk::Rect r = screenBox(n);
        return std::string(n.className()) + " \"" + n.getName() + "\" tag " + std::to_string(n.getTag()) + " at " +
               std::to_string(int(r.minX())) + "," + std::to_string(int(r.minY())) + " " +
               std::to_string(int(r.size.width)) + "x" + std::to_string(int(r.size.height));
    }

    void openDrawer() {
        auto corner = drive().findByName("menuLeft");
        ASSERT_TRUE(corner);
        drive().tap(*corner);
        drive().advance(nm::FastCode::kDrawerOpenSeconds + 0.1);
    }
};

TEST_F(TouchTargets, HomeItsOpenDrawerAndTheFirstRunSetupAreTappedOverAtLeast48Pixels) {
    run(nm::GameStart::createScene);
    check("setup");
    storePregnancyStartedDaysAgo(7 * 30);  // late enough for the kick counter's chip
    ASSERT_TRUE(nm::settings::setAppointments(*m_store, {{2016, 3, 20, 9, 30, "Scan"}}));
    run(nm::MainScreen::createScene);
    check("home");
    drive().wheel(480, 1000, -20);
    check("home, scrolled to the calendar");
    openDrawer();
    check("home, drawer open");
}

TEST_F(TouchTargets, TheDayNoteAndItsDialogAreTappedOverAtLeast48Pixels) {
    std::tm day{};
    day.tm_mday = 14, day.tm_mon = 2, day.tm_year = 116, day.tm_hour = 9;
    run([&](nm::AppContext& c) { return nm::ListNote::createScene(c, day); });
    check("day note");
    drive().tap(*drive().findByTag(nm::ListNote::kTemperature));
    check("temperature dialog");
}

TEST_F(TouchTargets, TheLockSettingsChartsRemindersToolsAndMessageBoxesAreTappedOverAtLeast48Pixels) {
    ASSERT_TRUE(nm::SetPasscode(*m_store, "2468"));
    run(nm::PassLogin::createScene);
    check("passcode");
    ASSERT_TRUE(nm::SetPasscode(*m_store, ""));

    run(nm::SettingLayer::createScene);
    check("settings");
    drive().tap(*drive().findByTag(nm::SettingLayer::kLanguageRow));
    check("language panel");

    run(nm::ShowChart::createScene);
    check("charts");

    ASSERT_TRUE(nm::settings::setAppointments(*m_store, {{2016, 3, 20, 9, 30, "Scan"}}));
    run(nm::ReminderLayer::createScene);
    check("reminders");
    drive().tap(*drive().findByName("add"));
    check("appointment panel");

    run(nm::KickLayer::createScene);
    check("kick counter");
    run(nm::ContractionLayer::createScene);
    check("contraction timer");

    ctx().messages().ask(nm::LocalizedString(ctx(), "dtQuitTitle"), nm::LocalizedString(ctx(), "dtQuitText"),
                         nm::LocalizedString(ctx(), "dtQuitLeave"), nm::LocalizedString(ctx(), "dtQuitStay"), [](bool) {});
    drive().frame();
    check("question box");
}

}  // namespace
}  // namespace nmtest
