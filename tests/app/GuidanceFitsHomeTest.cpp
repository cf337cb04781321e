// The guidance texts of both language files, laid out as the home screen
// lays out its five guidance lines: no text takes more than four lines, and
// no week's five lines together run out of the note panel (which would also
// push the calendar's last rows off a phone's screen).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "ShownWeeks.h"
#include "model/LanguageFile.h"
#include "model/Pregnancy.h"
#include "model/Settings.h"
#include "toolkit/Label.h"
#include "toolkit/Runtime.h"
#include "testdriver/TestDriver.h"
#include "ui/Theme.h"

namespace nm {
namespace {

namespace fs = std::filesystem;

// The home screen's guidance labels: this font and size, wrapping at 0.8 of
// the 960-unit design width.
constexpr const char* kGuidanceFont = theme::font::kUi;
constexpr float kGuidanceSize = 40;
constexpr float kGuidanceWidth = 0.8f * 960;
constexpr int kMostLinesPerText = 4;
// The note panel holds eleven lines of guidance under today's line: the
// stage and the food heading take one each, the week text, note and food
// text share the rest.
constexpr int kMostLinesPerWeek = 11;

struct Surface {
    const char* name;
    int pixelWidth, pixelHeight;
};
void PrintTo(const Surface& surface, std::ostream* out) { *out << surface.name; }

class GuidanceFitsHome : public ::testing::TestWithParam<std::tuple<const char*, Surface>> {
protected:
    void SetUp() override {
        // Labels are rasterised at the surface's pixel scale, which moves
        // where lines break: the phone and the design-size window differ.
        const Surface& surface = std::get<1>(GetParam());
        m_drive = std::make_unique<tk::TestDriver>(surface.pixelWidth, surface.pixelHeight);
        m_drive->runtime().resources().setRoots({NM_ASSETS_DIR});
        m_drive->runtime().resources().setSearchPaths({"fonts", "lang"});
        std::ifstream in(fs::path(NM_ASSETS_DIR) / "lang" / std::get<0>(GetParam()), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        m_table = parseLanguageFile(bytes.str());
    }

    // The text the screen shows for a key: a key without a text shows itself.
    std::string textOf(const std::string& key) const {
        auto found = m_table.find(key);
        return found == m_table.end() ? key : found->second;
    }
    // As the home screen's label shows it; the empty text takes no line.
    std::shared_ptr<tk::Label> laidOut(const std::string& key) const {
        auto label = tk::Label::createWithTTF(m_drive->runtime(), key.empty() ? "" : textOf(key), kGuidanceFont, kGuidanceSize);
        label->setMaxLineWidth(kGuidanceWidth);
        return label;
    }
    int linesOf(const std::string& key) const { return key.empty() ? 0 : laidOut(key)->lineCount(); }
    std::string where() const {
        return std::string(std::get<0>(GetParam())) + " at " + std::get<1>(GetParam()).name;
    }

    std::unique_ptr<tk::TestDriver> m_drive;
    LanguageTable m_table;
};

TEST_P(GuidanceFitsHome, EveryGuidanceTextTakesAtMostFourLines) {
    // The longest text: most lines, then the fullest last line.
    struct Longest {
        int lines = 0;
        float lastLineEnd = 0;
        std::string key;
    } longest;
    auto check = [&](const std::string& key) {
        if (key.empty()) return;
        auto label = laidOut(key);
        EXPECT_LE(label->lineCount(), kMostLinesPerText) << where() << ", " << key << ": " << textOf(key);
        if (std::pair(label->lineCount(), label->lastLineEnd()) > std::pair(longest.lines, longest.lastLineEnd))
            longest = {label->lineCount(), label->lastLineEnd(), key};
    };
    check(kFoodHeadingKey);
    for (int week : weeksTheCountShows()) {
        check(stageKey(week));
        check(weekTextKey(week));
        if (showsWeekNote(week)) check(weekNoteKey(week));
        check(foodKey(week));
    }
    std::printf("%s: longest guidance text \"%s\", %d lines, the last %.0f of %.0f units wide\n", where().c_str(),
                longest.key.c_str(), longest.lines, longest.lastLineEnd, kGuidanceWidth);
    RecordProperty("longestKey", longest.key);
    RecordProperty("longestLines", longest.lines);
}

TEST_P(GuidanceFitsHome, EachWeeksFiveGuidanceLinesFitTheNotePanel) {
    int most = 0, mostWeek = 0;
    for (int week : weeksTheCountShows()) {
        // A hidden week note still takes its place (its key, one line).
        int lines = linesOf(stageKey(week)) + linesOf(weekTextKey(week)) + linesOf(weekNoteKey(week)) +
                    (showsFoodAdvice(week) ? linesOf(kFoodHeadingKey) : 0) + linesOf(foodKey(week));
        EXPECT_LE(lines, kMostLinesPerWeek) << where() << ", week " << week;
        if (lines > most) {
            most = lines;
            mostWeek = week;
        }
    }
    std::printf("%s: the fullest week is %d, with %d lines\n", where().c_str(), mostWeek, most);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, GuidanceFitsHome,
    ::testing::Combine(::testing::Values(kLanguageEnglish, kLanguageVietnamese),
                       ::testing::Values(Surface{"1080x2340", 1080, 2340}, Surface{"960x640", 960, 640})),
    [](const auto& param) {
        std::string language =
            std::get<0>(param.param) == std::string(kLanguageEnglish) ? "English" : "Vietnamese";
        return language + "At" + std::get<1>(param.param).name;
    });

}  // namespace
}  // namespace nm
