// The main screens, drawn at a phone's 1080 × 2340 and a landscape 960 × 640,
// compared pixel by pixel with reference pictures (tests/fixtures/screens).
// The drawing path may change how it decodes, scales, caches and blits; what
// the user sees must not change: every picture of a screen at rest is
// identical to its reference.
//
// One tolerance, for the pictures taken after a drag: a picture that moved
// by a fraction of a pixel keeps the whole-pixel size of its first copy
// (so that it is not scaled anew at every other position), where the old
// drawing gave it a row more or less at its end position. Those pictures
// may differ in a thin band of pixels: at most 1 % of the screen by more
// than 8 levels, 0.1 % by more than 32, and 0.5 levels on average.
//
// After a deliberate change of the pictures, write new references with
//   NM_WRITE_SCREENSHOTS=1 build/tests/nm_screens_tests --gtest_filter='Screenshot*'
// and look at every one of them before committing.
#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "ScreenTestSupport.h"
#include "model/Passcode.h"
#include "screens/home/GameStart.h"
#include "screens/home/MainScreen.h"
#include "screens/home/PassLogin.h"
#include "screens/notes/ListNote.h"
#include "toolkit/ScrollView.h"
#include "context/FastCode.h"

namespace nmtest {
namespace {

namespace fs = std::filesystem;

// Notes on days of February and March 2016, so that marked cells show in
// the month shown and among the grey days before it.
void storeSomeNotes(nm::KeyValueStore& store) {
    const char* days[] = {"28-2-2016", "3-3-2016", "5-3-2016", "14-3-2016", "15-3-2016"};
    std::string index;
    for (const char* d : days) {
        index += std::string(d) + ",";
        EXPECT_TRUE(store.setString(d, "true|cramps|tired|36.60|55.20||a short note|0|"));
    }
    EXPECT_TRUE(nm::settings::setListNote(store, index));
}

std::tm march5() {
    std::tm d{};
    d.tm_mday = 5;
    d.tm_mon = 2;
    d.tm_year = 116;
    d.tm_hour = 10;
    return d;
}

class Screenshot;

enum class Match { Exact, AfterMoving };

struct Shot {
    const char* name;
    PixelSize size;
    // Builds the screen and brings it to the state to be compared.
    std::function<void(Screenshot&)> show;
    Match match = Match::Exact;
};

class Screenshot : public ScreenTest, public ::testing::WithParamInterface<Shot> {
public:
    using ScreenTest::ctx;
    using ScreenTest::drive;
    using ScreenTest::run;

    void showHome(PixelSize size) {
        storePregnancyStartedDaysAgo(28);
        storeSomeNotes(*m_store);
        run(nm::MainScreen::createScene, size);
    }
    void showDayNote(PixelSize size) {
        storeSomeNotes(*m_store);
        run([](nm::AppContext& c) { return nm::ListNote::createScene(c, march5()); }, size);
    }
    void showLock(PixelSize size) {
        EXPECT_TRUE(nm::SetPasscode(*m_store, "123456"));
        run(nm::PassLogin::createScene, size);
    }
};

const Shot kShots[] = {
    {"lock", kPhone, [](Screenshot& t) { t.showLock(kPhone); }},
    {"setup", kPhone, [](Screenshot& t) { t.run(nm::GameStart::createScene, kPhone); }},
    {"setup", kLandscape, [](Screenshot& t) { t.run(nm::GameStart::createScene, kLandscape); }},
    {"home", kPhone, [](Screenshot& t) { t.showHome(kPhone); }},
    {"home", kLandscape, [](Screenshot& t) { t.showHome(kLandscape); }},
    // Dragged by a distance that leaves the content between whole pixels.
    {"home-dragged", kPhone,
     [](Screenshot& t) {
         t.showHome(kPhone);
         t.drive().drag(480, 900, 480, 1237.3f, 7);
     },
     Match::AfterMoving},
    {"home-next-month", kPhone,
     [](Screenshot& t) {
         t.showHome(kPhone);
         t.drive().tap(*t.drive().findByName("nextMonth"));
     }},
    {"home-menu", kPhone,
     [](Screenshot& t) {
         t.showHome(kPhone);
         t.drive().tap(*t.drive().findByName("menuLeft"));
         t.drive().advance(nm::FastCode::kDrawerOpenSeconds + 0.1);
     }},
    {"home-message", kPhone,
     [](Screenshot& t) {
         t.showHome(kPhone);
         t.ctx().messages().show(nm::LocalizedString(t.ctx(), "Message"), nm::LocalizedString(t.ctx(), "wNotSaved"));
         t.drive().frame();
     }},
    {"day-note", kPhone, [](Screenshot& t) { t.showDayNote(kPhone); }},
    {"day-note", kLandscape, [](Screenshot& t) { t.showDayNote(kLandscape); }},
    {"day-note-scrolled", kPhone,
     [](Screenshot& t) {
         t.showDayNote(kPhone);
         t.drive().drag(480, 800, 480, 1033.7f, 9);
         t.drive().advance(1.0);  // let the bounce settle
     },
     Match::AfterMoving},
    {"day-note-dialog", kPhone,
     [](Screenshot& t) {
         t.showDayNote(kPhone);
         t.drive().tap(*t.drive().findByTag(nm::ListNote::kSymptoms));
         t.drive().tap(*t.drive().findByName("box.symptoms"));
         t.drive().type(" and a headache");
     }},
};

std::string shotName(const Shot& s) {
    return std::string(s.name) + "-" + std::to_string(s.size.width) + "x" + std::to_string(s.size.height);
}

void PrintTo(const Shot& s, std::ostream* os) { *os << shotName(s); }

// RGB, row by row, of an image file or of the frame drawn now.
struct Pixels {
    int width = 0, height = 0;
    std::vector<Uint8> rgb;
};

bool fromSurface(SDL_Surface* s, Pixels& out) {
    if (!s) return false;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    if (!rgb) return false;
    out.width = rgb->w;
    out.height = rgb->h;
    out.rgb.resize(std::size_t(rgb->w) * rgb->h * 3);
    for (int y = 0; y < rgb->h; ++y)
        std::memcpy(&out.rgb[std::size_t(y) * rgb->w * 3], static_cast<Uint8*>(rgb->pixels) + y * rgb->pitch,
                    std::size_t(rgb->w) * 3);
    SDL_FreeSurface(rgb);
    return true;
}

TEST_P(Screenshot, MatchesTheReferencePicture) {
    const Shot& shot = GetParam();
    shot.show(*this);
    fs::path reference = fs::path(NM_TEST_FIXTURES) / "screens" / (shotName(shot) + ".png");

    if (std::getenv("NM_WRITE_SCREENSHOTS")) {
        fs::create_directories(reference.parent_path());
        ASSERT_TRUE(drive().screenshot(reference.string()));
        GTEST_SKIP() << "wrote " << reference;
    }

    Pixels expected, actual;
    ASSERT_TRUE(fromSurface(IMG_Load(reference.c_str()), expected)) << "no reference picture " << reference;
    ASSERT_TRUE(fromSurface(ctx().director().capture(), actual));
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);

    long differing = 0, over8 = 0, over32 = 0;
    double total = 0;
    int worst = 0, firstX = -1, firstY = -1;
    for (std::size_t i = 0; i < actual.rgb.size(); i += 3) {
        int d = 0;
        for (int c = 0; c < 3; ++c) {
            int one = std::abs(int(actual.rgb[i + c]) - int(expected.rgb[i + c]));
            total += one;
            d = std::max(d, one);
        }
        if (d == 0) continue;
        if (differing++ == 0) {
            firstX = int(i / 3 % actual.width);
            firstY = int(i / 3 / actual.width);
        }
        over8 += d > 8;
        over32 += d > 32;
        worst = std::max(worst, d);
    }
    const double pixels = double(actual.width) * actual.height;
    const double mean = total / (pixels * 3);
    bool fine = differing == 0;
    if (shot.match == Match::AfterMoving)
        fine = over8 <= 0.01 * pixels && over32 <= 0.001 * pixels && mean <= 0.5;
    if (!fine) {
        fs::path out = fs::temp_directory_path() / ("nm-screenshot-" + shotName(shot) + ".png");
        drive().screenshot(out.string());
        ADD_FAILURE() << differing << " pixels differ from " << reference << " (" << over8 << " by more than 8, "
                      << over32 << " by more than 32, largest " << worst << ", mean " << mean << ", first at "
                      << firstX << "," << firstY << "); this run's picture: " << out;
    }
}

INSTANTIATE_TEST_SUITE_P(MainScreens, Screenshot, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& param) {
                             std::string n = shotName(param.param);
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace nmtest
