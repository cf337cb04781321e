// One type family on every screen: each text is set in the text face or the
// one display face, and the face it is set in has a glyph for every letter it
// shows, so a toned Vietnamese vowel never turns into a box or drops its mark.
#include <SDL_ttf.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ScreenTestSupport.h"
#include "base/Utf8.h"
#include "model/DayRecord.h"
#include "model/Passcode.h"
#include "screens/charts/ShowChart.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"
#include "screens/notes/ListNote.h"
#include "screens/reminders/ReminderLayer.h"
#include "screens/settings/SettingLayer.h"
#include "toolkit/Label.h"
#include "ui/Theme.h"

namespace nmtest {
namespace {

void collectLabels(tk::Node& node, std::vector<tk::Label*>& out) {
    if (auto* label = dynamic_cast<tk::Label*>(&node); label && !label->getString().empty()) out.push_back(label);
    for (auto& child : node.getChildren()) collectLabels(*child, out);
}

class Typeface : public ScreenTest, public ::testing::WithParamInterface<std::tuple<PixelSize, const char*>> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        EXPECT_TRUE(nm::settings::setLanguage(*m_store, std::get<1>(GetParam())));
        ctx().texts().purge();
    }
    PixelSize size() const { return std::get<0>(GetParam()); }

    // Every text of the running scene and of any message box on top.
    void checkTexts(const std::string& screen) {
        std::vector<tk::Label*> labels;
        collectLabels(*ctx().director().runningScene(), labels);
        collectLabels(ctx().director().overlay(), labels);
        ASSERT_FALSE(labels.empty()) << screen;
        const std::set<std::string> family = {nm::theme::font::kUi, nm::theme::font::kDisplay};
        for (tk::Label* label : labels) {
            const std::string& text = label->getString();
            EXPECT_TRUE(family.count(label->getFontName()))
                << screen << ": \"" << text << "\" is set in " << label->getFontName();
            TTF_Font* font = ctx().fonts().get(label->getFontName(), 40);
            ASSERT_TRUE(font) << label->getFontName();
            for (std::size_t i = 0; i < text.size();) {
                nm::Utf8Step step = nm::utf8StepAt(text, i);
                i += step.length;
                if (!step.valid || step.codePoint < 0x20 || step.codePoint == 0x2028) continue;
                EXPECT_TRUE(TTF_GlyphIsProvided32(font, Uint32(step.codePoint)))
                    << screen << ": \"" << text << "\" has U+" << std::hex << unsigned(step.codePoint)
                    << " that " << label->getFontName() << " cannot draw";
            }
        }
    }
};

TEST_P(Typeface, EveryTextOfTheMainScreensIsSetInTheOneFamilyThatDrawsAllItsLetters) {
    run(nm::GameStart::createScene, size());
    checkTexts("setup");

    storePregnancyStartedDaysAgo(60);
    nm::DayRecord record;
    ASSERT_TRUE(nm::writeDayChange(*m_store, "10-3-2016", record, nm::DayField::Symptoms, "mệt mỏi"));
    run(nm::MainScreen::createScene, size());
    checkTexts("home");

    std::tm day{};
    day.tm_mday = 14, day.tm_mon = 2, day.tm_year = 116, day.tm_hour = 9;
    ASSERT_TRUE(nm::settings::setListNote(*m_store, "14-3-2016,10-3-2016,"));
    ASSERT_TRUE(m_store->setString("14-3-2016", "true|mệt|vui|36.60|52.40|sắt|đi bộ|3|"));
    run([&](nm::AppContext& c) { return nm::ListNote::createScene(c, day); }, size());
    checkTexts("day note");
    drive().tap(*drive().findByTag(nm::ListNote::kWeight));
    checkTexts("weight dialog");

    run(nm::SettingLayer::createScene, size());
    checkTexts("settings");

    run(nm::ShowChart::createScene, size());
    checkTexts("charts");

    run(nm::ReminderLayer::createScene, size());
    checkTexts("reminders");

    ASSERT_TRUE(nm::SetPasscode(*m_store, "2468"));
    run(nm::PassLogin::createScene, size());
    drive().type("1111");
    drive().enter();
    checkTexts("passcode after a wrong code");
}

TEST(TypefaceFiles, TheTextAndDisplayFacesHaveEveryVietnameseLetterInBothCases) {
    // Every vowel with each of the five tones, and the letters of their own.
    const std::string letters =
        "ĂÂÊÔƠƯĐăâêôơưđ"
        "àáảãạằắẳẵặầấẩẫậèéẻẽẹềếểễệìíỉĩịòóỏõọồốổỗộờớởỡợùúủũụừứửữựỳýỷỹỵ"
        "ÀÁẢÃẠẰẮẲẴẶẦẤẨẪẬÈÉẺẼẸỀẾỂỄỆÌÍỈĨỊÒÓỎÕỌỒỐỔỖỘỜỚỞỠỢÙÚỦŨỤỪỨỬỮỰỲÝỶỸỴ"
        "°…–";
    nm::AppContext ctx(nm::KeyValueStore::openInMemory());
    ctx.resources().setRoots({NM_ASSETS_DIR});
    ctx.resources().setSearchPaths({"fonts", "lang"});
    for (const char* face : {nm::theme::font::kUi, nm::theme::font::kDisplay, nm::theme::font::kChart}) {
        TTF_Font* font = ctx.fonts().get(face, 40);
        ASSERT_TRUE(font) << face;
        for (std::size_t i = 0; i < letters.size();) {
            nm::Utf8Step step = nm::utf8StepAt(letters, i);
            i += step.length;
            ASSERT_TRUE(step.valid);
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, Uint32(step.codePoint)))
                << face << " lacks U+" << std::hex << unsigned(step.codePoint);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndLanguages, Typeface,
    ::testing::Combine(::testing::Values(kPhone, kLandscape), ::testing::Values("Localized_en.json", "Localized_vn.json")),
    [](const auto& p) {
        const PixelSize size = std::get<0>(p.param);
        const bool vn = std::string(std::get<1>(p.param)) == "Localized_vn.json";
        return std::to_string(size.width) + "x" + std::to_string(size.height) + (vn ? "_vn" : "_en");
    });

}  // namespace
}  // namespace nmtest
