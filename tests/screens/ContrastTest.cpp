// Every text of every screen against what lies behind it: each screen is
// drawn with its texts and without them, the pixels a text inks are found by
// the difference, and the WCAG contrast ratio of the text's colour over the
// ground under those pixels must be at least 4.5 : 1 for (nearly) all of
// them. So a shade changed in the theme, or an image drawn anew, cannot
// leave a text hard to read unnoticed.
//
// Texts drawn faded on purpose (the days of the months around the shown one,
// at opacity 80 of 255) are not held to it: they are meant to recede.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ScreenTestSupport.h"
#include "model/Contractions.h"
#include "model/DayRecord.h"
#include "model/KickSessions.h"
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
#include "toolkit/EditBox.h"
#include "toolkit/Label.h"
#include "context/FastCode.h"

namespace nmtest {
namespace {

constexpr double kLeast = 4.5;
// Texts at or above this displayed opacity are read; fainter ones recede.
constexpr int kReadOpacity = 128;

double linear(double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// The three weights add up to 1, so white gives 1 and black gives 0, the range that ratio()
// expects.
double luminance(double r, double g, double b) { return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b); }
// The order of the arguments does not matter, as the lighter one always goes on top. Black against
// white gives 1.05 / 0.05 = 21, and two equal luminances give 1.
double ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Text {
    tk::Label* label;
    int opacity;  // as displayed: its own times its ancestors'
};

// Walks the tree depth first, handing each child the opacity its ancestors leave it; callers start
// with 255. An invisible node ends the walk for its whole subtree. The division is of whole
// numbers: a label at 128 inside a node at 128 comes out as 128 * 128 / 255 = 64. The pointers put
// in `out` do not own their labels, so they hold only while the tree keeps those labels.
void collectTexts(tk::Node& node, int opacity, std::vector<Text>& out) {
    if (!node.isVisible()) return;
    opacity = opacity * node.getOpacity() / 255;
    if (auto* label = dynamic_cast<tk::Label*>(&node); label && !label->getString().empty())
        out.push_back({label, opacity});
    for (auto& child : node.getChildren()) collectTexts(*child, opacity, out);
}

// Owns one captured frame and frees it at the end of its scope. The pixels are three bytes each,
// and rows are stepped by the pitch because a surface may pad them. at() checks no bounds, so
// callers must stay inside the surface.
struct Shot {
    SDL_Surface* s;
    explicit Shot(tk::Director& d) : s(d.capture()) {}
    ~Shot() { SDL_FreeSurface(s); }
    const Uint8* at(int x, int y) const { return static_cast<const Uint8*>(s->pixels) + y * s->pitch + 3 * x; }
};

// Each test runs once for every pair of a window size and a language file, since both change where
// a text lands and how long it is.
class Contrast : public ScreenTest, public ::testing::WithParamInterface<std::tuple<PixelSize, const char*>> {
protected:
    // The language goes into the store before a test builds its first screen. The base set-up has
    // to run first, as the store and the context are used right after it.
    void SetUp() override {
        ScreenTest::SetUp();
        EXPECT_TRUE(nm::settings::setLanguage(*m_store, std::get<1>(GetParam())));
        ctx().texts().purge();
    }
    PixelSize size() const { return std::get<0>(GetParam()); }

    // Checks every text shown now; `screen` names the picture in failures.
    void checkTexts(const std::string& screen) {
        tk::Director& d = ctx().director();
        std::vector<Text> texts;
        // A message box shades the screen behind it: only its own texts are read then.
        if (d.overlay().getChildren().empty()) collectTexts(*d.runningScene(), 255, texts);
        else collectTexts(d.overlay(), 255, texts);
        // A fatal assertion leaves only this function, not the test that called it, so later
        // screens of that test are still checked.
        ASSERT_FALSE(texts.empty()) << screen;
        Shot with(d);
        // All texts are hidden together, the faded ones too, so that no text counts as ground for
        // another that overlaps it.
        for (auto& t : texts) t.label->setVisible(false);
        Shot ground(d);
        // Setting every label visible restores the screen exactly, because collectTexts() took
        // only labels that were visible. The test can then go on using the same scene.
        for (auto& t : texts) t.label->setVisible(true);

        int checked = 0;
        for (const Text& t : texts) {
            if (t.opacity < kReadOpacity) continue;
            tk::Size cs = t.label->getContentSize();
            // All four corners are converted, since a label may be turned or scaled and the
            // vertical axis may flip on the way to pixels. Their least and greatest coordinates
            // then give an upright box around it.
            tk::Vec2 corners[4] = {t.label->convertToWorldSpace({0, 0}), t.label->convertToWorldSpace({cs.width, 0}),
                                   t.label->convertToWorldSpace({0, cs.height}),
                                   t.label->convertToWorldSpace({cs.width, cs.height})};
            // The bounds start inside out, so the first corner replaces all four of them.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (tk::Vec2 c : corners) {
                tk::Vec2 p = d.designToPixels(c);
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
            // The box is rounded outwards and cut to the captured frame, which keeps Shot::at()
            // within the surface. A label wholly outside ends up with an empty range, gathers no
            // ratios and is passed over below.
            int px0 = std::max(0, int(x0)), py0 = std::max(0, int(y0));
            int px1 = std::min(with.s->w, int(std::ceil(x1))), py1 = std::min(with.s->h, int(std::ceil(y1)));
            const tk::Color3B c = t.label->getColor();
            const double alpha = t.opacity / 255.0;
            std::vector<double> ratios;
            for (int y = py0; y < py1; ++y)
                for (int x = px0; x < px1; ++x) {
                    const Uint8 *a = with.at(x, y), *g = ground.at(x, y);
                    // Only where the text covers the ground well: its edges
                    // blend into the ground and say nothing of the colours.
                    if (std::abs(a[0] - g[0]) + std::abs(a[1] - g[1]) + std::abs(a[2] - g[2]) < 120) continue;
                    // The text's colour is worked out from the label and the ground, not read from
                    // the first shot, whose pixels may be only partly covered by a glyph. That
                    // shot serves just to find the inked pixels. At opacity 204 a channel of 0
                    // over a ground of 255 becomes 0 * 0.8 + 255 * 0.2 = 51.
                    double tr = c.r * alpha + g[0] * (1 - alpha), tg = c.g * alpha + g[1] * (1 - alpha),
                           tb = c.b * alpha + g[2] * (1 - alpha);
                    ratios.push_back(ratio(luminance(tr, tg, tb), luminance(g[0], g[1], g[2])));
                }
            if (ratios.size() < 8) continue;  // off the screen, or scrolled out of view
            std::sort(ratios.begin(), ratios.end());
            // The ratios are in rising order, so with 200 pixels this takes index 10 and the ten
            // lower ones are forgiven. With fewer than 20 pixels the index is 0 and the very worst
            // one counts.
            double worst = ratios[ratios.size() / 20];  // all but the worst 5% of its pixels
            ++checked;
            EXPECT_GE(worst, kLeast) << screen << ": \"" << t.label->getString() << "\" in (" << int(c.r) << ", "
                                     << int(c.g) << ", " << int(c.b) << ") at opacity " << t.opacity << " reaches only "
                                     << worst << " : 1";
        }
        // Without this, a screen whose texts were all skipped by the loop would pass with nothing
        // measured.
        EXPECT_GT(checked, 0) << screen << ": no text could be measured";
    }
};

TEST_P(Contrast, EveryTextOfTheFirstRunSetupReads) {
    run(nm::GameStart::createScene, size());
    checkTexts("setup");
}

TEST_P(Contrast, EveryTextOfHomeReadsWithTodayAndAMarkedDay) {
    storePregnancyStartedDaysAgo(60);
    nm::DayRecord record;
    ASSERT_TRUE(nm::writeDayChange(*m_store, "10-3-2016", record, nm::DayField::Symptoms, "tired"));
    run(nm::MainScreen::createScene, size());
    checkTexts("home");
    // Lower down: the calendar (a phone shows it whole; a short window
    // scrolls to it).
    drive().wheel(480, 320, -20);
    checkTexts("home, scrolled");
}

TEST_P(Contrast, EveryTextOfADayNoteAndItsDialogReads) {
    std::tm day{};
    // std::tm counts months from 0 and years from 1900, so 2 and 116 mean March 2016, the same day
    // as the "14-3-2016" keys below.
    day.tm_mday = 14, day.tm_mon = 2, day.tm_year = 116, day.tm_hour = 9;
    // A noted day takes two entries: its date in the comma-ended list of days, and its fields,
    // parted by bars, under the date itself.
    ASSERT_TRUE(nm::settings::setListNote(*m_store, "14-3-2016,"));
    ASSERT_TRUE(m_store->setString("14-3-2016", "true|mệt|vui|36.60|52.40|sắt|đi bộ|3|"));
    run([&](nm::AppContext& c) { return nm::ListNote::createScene(c, day); }, size());
    checkTexts("day note");
    auto row = drive().findByTag(nm::ListNote::kSymptoms);
    ASSERT_TRUE(row);
    drive().tap(*row);
    drive().type(" nhẹ");
    checkTexts("symptoms dialog");
}

TEST_P(Contrast, EveryTextOfThePasscodeScreenReadsWithTheWrongPasscodeNotice) {
    ASSERT_TRUE(nm::SetPasscode(*m_store, "2468"));
    run(nm::PassLogin::createScene, size());
    drive().type("1111");
    auto login = drive().findByTag(nm::PassLogin::kLogin);
    ASSERT_TRUE(login);
    drive().tap(*login);
    // A hidden notice would simply be left out by collectTexts(), so its being shown is asserted
    // before the colours are read.
    ASSERT_TRUE(drive().findByName("wrongPasscode")->isVisibleInTree());
    checkTexts("passcode");
}

TEST_P(Contrast, EveryTextOfTheSettingsListAndAPanelReads) {
    run(nm::SettingLayer::createScene, size());
    checkTexts("settings");
    // Rows outside the view ink no pixels and were passed over in the first check; scrolling
    // brings them in to be measured.
    drive().wheel(480, 320, -20);
    checkTexts("settings, scrolled");
    auto row = drive().findByTag(nm::SettingLayer::kLanguageRow);
    ASSERT_TRUE(row);
    drive().tap(*row);
    checkTexts("language panel");
}

TEST_P(Contrast, EveryTextOfTheChartsReads) {
    const char* days[] = {"3-1-2016", "9-2-2016", "4-3-2016"};
    const char* values[] = {"|||36.40|52.00||||", "|||36.80|53.50||||", "|||37.10|55.20||||"};
    std::string index;
    // Builds the list "3-1-2016,9-2-2016,4-3-2016," while storing each day's fields. Only the
    // fourth and fifth fields are filled, with the two values the charts plot.
    for (int i = 0; i < 3; ++i) {
        index += std::string(days[i]) + ",";
        ASSERT_TRUE(m_store->setString(days[i], values[i]));
    }
    ASSERT_TRUE(nm::settings::setListNote(*m_store, index));
    run(nm::ShowChart::createScene, size());
    checkTexts("temperature chart");
    auto weight = drive().findByName("weightButton");
    ASSERT_TRUE(weight);
    drive().tap(*weight);
    checkTexts("weight chart");
}

TEST_P(Contrast, EveryTextOfTheKickCounterTheContractionTimerAndTheirWayFromHomeReads) {
    storePregnancyStartedDaysAgo(7 * 30);
    run(nm::MainScreen::createScene, size());
    checkTexts("home with the kick counter's chip");
    ASSERT_TRUE(nm::saveKickSession(*m_store, {"14-3-2016", localTime(14, 3, 2016, 9, 0), 754, 10, true}));
    run(nm::KickLayer::createScene, size());
    drive().tap(*drive().findByName("big"));
    drive().tap(*drive().findByName("less"));
    checkTexts("kick counter, running, marked");

    const std::time_t t = localTime(15, 3, 2016, 9, 0);
    std::vector<nm::ContractionSession> sessions;
    // Each pass toggles twice, a start and an end 60 seconds later, with starts 300 seconds apart.
    // The thirteen starts run from t to t + 3600, a full hour, and this pattern is what brings up
    // the notice asserted below.
    for (int i = 0; i < 13; ++i) {
        nm::toggleContraction(sessions, t + i * 300);
        nm::toggleContraction(sessions, t + i * 300 + 60);
    }
    // A fourteenth contraction is started and left open. The clock is then fixed 20 seconds after
    // its start, so the screen is built while it is still running.
    nm::toggleContraction(sessions, t + 13 * 300);
    ASSERT_TRUE(nm::saveContractionSessions(*m_store, sessions));
    clock().setFixed(t + 13 * 300 + 20);
    run(nm::ContractionLayer::createScene, size());
    ASSERT_TRUE(drive().findByName("notice")->isVisibleInTree());
    checkTexts("contraction timer with the notice");
}

TEST_P(Contrast, EveryTextOfTheRemindersScreenAndItsPanelReads) {
    ASSERT_TRUE(nm::settings::setTabletReminder(*m_store, {false, 8, 0}));
    ASSERT_TRUE(nm::settings::setAppointments(*m_store, {{2016, 3, 20, 9, 30, "Khám thai lần 3"}}));
    run(nm::ReminderLayer::createScene, size());
    checkTexts("reminders");
    auto add = drive().findByName("add");
    ASSERT_TRUE(add);
    drive().tap(*add);
    checkTexts("appointment panel");
}

TEST_P(Contrast, TheEmptyChartsSayingSoAndTheOpenMenuWithItsWordsRead) {
    run(nm::ShowChart::createScene, size());
    checkTexts("empty weight chart");
    drive().tap(*drive().findByName("temperatureButton"));
    checkTexts("empty temperature chart");
    drive().tap(*drive().findByName("menuLeft"));
    // Goes a little beyond the drawer's opening time, so that the menu stands still. Both captures
    // in checkTexts() must show it in the same place, or its movement would count as inked text.
    drive().advance(nm::FastCode::kDrawerOpenSeconds + 0.1);
    checkTexts("open menu");
}

TEST_P(Contrast, EveryTextOfTheMessageBoxesReads) {
    run(nm::GameStart::createScene, size());
    // An open box gives the overlay children, which makes checkTexts() read the box and not the
    // setup screen behind it.
    ctx().messages().ask(nm::LocalizedString(ctx(), "dtQuitTitle"), nm::LocalizedString(ctx(), "dtQuitText"),
                         nm::LocalizedString(ctx(), "dtQuitLeave"), nm::LocalizedString(ctx(), "dtQuitStay"), [](bool) {});
    drive().frame();
    checkTexts("question");
    drive().back();
    ctx().messages().show(nm::LocalizedString(ctx(), "Message"), nm::LocalizedString(ctx(), "wNotSaved"));
    drive().frame();
    checkTexts("notice");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Contrast,
    ::testing::Combine(::testing::Values(kPhone, kLandscape), ::testing::Values("Localized_en.json", "Localized_vn.json")),
    [](const auto& p) {
        // GoogleTest allows only letters, digits and underscores in these names, so the language
        // file's name, with its dot, is cut to "en" or "vn".
        auto size = std::get<0>(p.param);
        std::string lang = std::string(std::get<1>(p.param)) == "Localized_vn.json" ? "vn" : "en";
        return std::to_string(size.width) + "x" + std::to_string(size.height) + "_" + lang;
    });

}  // namespace
}  // namespace nmtest
