#pragma once
// What every screen test sets up: an in-memory store, the shipped assets,
// a recording host, every screen registered, a seeded random source and a
// fixed "now" (15 March 2016, 10:00 local time unless a test moves it).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "app/ScreenRegistry.h"
#include "model/Settings.h"
#include "platform/RecordingHost.h"
#include "screens/notes/ListNote.h"
#include "store/KeyValueStore.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "context/Screen.h"

namespace nmtest {

// Local time of a calendar date and clock time (month 1-12, full year).
inline std::time_t localTime(int day, int month, int year, int hour = 0, int minute = 0) {
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

struct PixelSize {
    int width, height;
};
inline constexpr PixelSize kPhone{1080, 2340};
inline constexpr PixelSize kLandscape{960, 640};

inline std::string sizeName(const ::testing::TestParamInfo<PixelSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// The first node below `root` (itself included) for which `pred` holds.
inline tk::NodePtr findIn(const tk::NodePtr& root, const std::function<bool(const tk::Node&)>& pred) {
    if (!root) return nullptr;
    if (pred(*root)) return root;
    for (const auto& child : root->sortedChildren())
        if (auto hit = findIn(child, pred)) return hit;
    return nullptr;
}
inline tk::NodePtr findTagIn(const tk::NodePtr& root, int tag) {
    return findIn(root, [tag](const tk::Node& n) { return n.getTag() == tag; });
}

// The mean relative luminance (0 black to 1 white) of the frame drawn now:
// a light screen lies well above the middle, a dark one well below.
inline double frameLuminance(tk::Director& d) {
    SDL_Surface* drawn = d.capture();
    if (!drawn) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(drawn);
    if (!s) return -1;
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    double sum = 0;
    for (int y = 0; y < s->h; y += 4)
        for (int x = 0; x < s->w; x += 4) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + 3 * x;
            sum += 0.2126 * linear(p[0] / 255.0) + 0.7152 * linear(p[1] / 255.0) + 0.0722 * linear(p[2] / 255.0);
        }
    double mean = sum / (double((s->h + 3) / 4) * ((s->w + 3) / 4));
    SDL_FreeSurface(s);
    return mean;
}

// A fresh application context per test, dropped with the test: nothing to
// reset.
class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() : ScreenTest(nm::KeyValueStore::openInMemory()) {}
    // With a store of the test's own (a file, to look at its bytes).
    explicit ScreenTest(std::unique_ptr<nm::KeyValueStore> store) {
        auto host = std::make_unique<nm::RecordingHost>();
        m_host = host.get();
        m_ctx = std::make_unique<nm::AppContext>(std::move(store), std::move(host));
        m_store = &m_ctx->store();
        m_ctx->resources().setRoots({NM_ASSETS_DIR});
        m_ctx->resources().setSearchPaths({"fonts", "lang"});
        nm::registerAllScreens(*m_ctx);
        m_ctx->random().seed(1);
        m_ctx->clock().setFixed(localTime(15, 3, 2016, 10, 0));
    }
    ~ScreenTest() override {
        m_drive.reset();
        m_ctx.reset();
    }

    // Opens the surface (once per test), then builds the scene, so that the
    // screen lays itself out in that surface's visible size, and runs it.
    template <class MakeScene>
    tk::TestDriver& run(MakeScene&& makeScene, PixelSize size = kPhone) {
        if (!m_drive) {
            m_drive = std::make_unique<tk::TestDriver>(*m_ctx, size.width, size.height);
            m_drive->watchReplies(m_ctx->http());
        }
        if constexpr (std::is_invocable_v<MakeScene, nm::AppContext&>) m_drive->run(makeScene(*m_ctx));
        else m_drive->run(makeScene());
        m_drive->frame();
        return *m_drive;
    }
    tk::TestDriver& drive() { return *m_drive; }
    nm::AppContext& ctx() { return *m_ctx; }
    nm::Clock& clock() { return m_ctx->clock(); }

    // The screen of the running scene, if it is a T.
    template <class T>
    T* screenAs() const {
        auto scene = m_ctx->director().runningScene();
        if (!scene || scene->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(scene->getChildren().front().get());
    }

    // Day taps and the menu's note button hand a date to the day note
    // screen; from now on each date handed over is recorded.
    void recordDayNotes() {
        m_ctx->navigation().registerDayNote([this](const std::tm& date) {
            m_dayNotes.push_back(date);
            return nm::ListNote::createScene(*m_ctx, date);
        });
    }

    // A pregnancy whose start lies `daysAgo` days before now (midnight).
    void storePregnancyStartedDaysAgo(int daysAgo) {
        std::time_t now = m_ctx->clock().now();
        std::tm t{};
        localtime_r(&now, &t);
        int start = int(localTime(t.tm_mday - daysAgo, t.tm_mon + 1, t.tm_year + 1900));
        EXPECT_TRUE(nm::settings::setStartDate(*m_store, start));
        EXPECT_TRUE(nm::settings::setEndDate(*m_store, start + 280 * 86400));
    }

    std::unique_ptr<nm::AppContext> m_ctx;
    nm::KeyValueStore* m_store = nullptr;
    nm::RecordingHost* m_host = nullptr;
    std::vector<std::tm> m_dayNotes;
    std::unique_ptr<tk::TestDriver> m_drive;
};

}  // namespace nmtest
