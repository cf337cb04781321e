// A store that fails its integrity check at start: the user is told, the
// file is never written, and "Start over" sets it aside whole and opens the
// backup screen on a new, empty store.
#include "app/DamagedStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ScreenRegistry.h"
#include "platform/RecordingHost.h"
#include "screens/online/SaveData.h"
#include "store/KeyValueStore.h"
#include "testdriver/TestDriver.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "context/Navigation.h"

namespace nm {
namespace {

namespace fs = std::filesystem;

// Each test runs against a store file filled and then partly overwritten on disk by the fixture's
// SetUp. The tests read the damaged bytes first, bring the app up through start(), answer the
// message with back() or enter(), and compare the file's bytes again afterwards. The context
// belongs to the test while the driver built on it belongs to the fixture, so a test resets the
// driver before its context goes away.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DamagedStore : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir);
        {
            // The inner block closes the store before the bytes are overwritten, so the damage
            // lands on a finished file.
            auto opened = KeyValueStore::open(file());
            ASSERT_TRUE(opened) << opened.error();
            // Keys run from 1-1-2016 to 20-11-2016 (i = 299 gives 299 % 28 + 1 = 20 and 299 / 28 +
            // 1 = 11), with no repeats. At 128 characters a value they take over 38000 bytes, well
            // past the damaged stretch.
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE((*opened)->setString(std::to_string(i % 28 + 1) + "-" + std::to_string(i / 28 + 1) + "-2016",
                                                 "|" + std::string(120, 'n') + "|||||||"));
        }
        // Opening for both in and out keeps the existing contents; out alone would empty the file.
        std::fstream f(file(), std::ios::in | std::ios::out | std::ios::binary);
        // The damage covers bytes 16484 to 19483, leaving the start of the file intact.
        f.seekp(4 * 4096 + 100);
        f << std::string(3000, '\x5a');
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    std::string file() const { return (m_dir / "ninemoons.db").string(); }

    // The app as it starts: the store, the screens, the lock screen first.
    void start(tk::TestDriver*& drive, std::unique_ptr<AppContext>& ctx) {
        auto opened = KeyValueStore::open(file());
        ASSERT_TRUE(opened) << opened.error();
        ASSERT_TRUE((*opened)->isDamaged());
        ctx = std::make_unique<AppContext>(std::move(*opened), std::make_unique<RecordingHost>());
        ctx->resources().setRoots({NM_ASSETS_DIR});
        ctx->resources().setSearchPaths({"fonts", "lang"});
        registerAllScreens(*ctx);
        m_drive = std::make_unique<tk::TestDriver>(*ctx, 1080, 2340);
        drive = m_drive.get();
        drive->run(ctx->navigation().sceneFor(ScreenId::PassLogin));
        offerToStartOverIfDamaged(*ctx);
        drive->frame();
    }

    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path m_dir = fs::temp_directory_path() / ("nm-damaged-" + std::to_string(::getpid()));
    std::unique_ptr<tk::TestDriver> m_drive;
};

TEST_F(DamagedStore, NotNowKeepsTheFileUntouchedAndEverySaveSaysItWasNotStored) {
    const std::string damaged = bytesOf(file());
    {
        tk::TestDriver* drive = nullptr;
        std::unique_ptr<AppContext> ctx;
        start(drive, ctx);
        ASSERT_EQ(drive->messages().size(), 1u);
        EXPECT_EQ(drive->messages()[0].text, LocalizedString(*ctx, "wDamaged"));
        drive->back();  // "Not now"
        EXPECT_TRUE(ctx->store().isDamaged());
        EXPECT_FALSE(ctx->store().setString("isAbs", "1"));
        m_drive.reset();
    }
    // Compared after the context is gone, so a write made while closing would show too.
    EXPECT_EQ(bytesOf(file()), damaged);
}

TEST_F(DamagedStore, StartOverSetsTheFileAsideWholeAndOpensTheBackupScreenOnANewStore) {
    const std::string damaged = bytesOf(file());
    tk::TestDriver* drive = nullptr;
    std::unique_ptr<AppContext> ctx;
    start(drive, ctx);
    drive->enter();  // "Start over"
    drive->frame();
    EXPECT_FALSE(ctx->store().isDamaged());
    EXPECT_EQ(bytesOf(file() + ".damaged"), damaged);
    EXPECT_TRUE(ctx->store().setString("5-3-2016", "||||||||"));
    ASSERT_EQ(drive->messages().size(), 2u);
    EXPECT_EQ(drive->messages()[1].text, LocalizedString(*ctx, "wStartedOver"));
    auto shown = drive->director().runningScene()->getChildren();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(std::dynamic_pointer_cast<SaveData>(shown.front()), nullptr);
    m_drive.reset();
}

}  // namespace
}  // namespace nm
