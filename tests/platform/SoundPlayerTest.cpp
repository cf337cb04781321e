// The sound player loads SDL_mixer at the first effect and, without a
// device, says so once and stays silent.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/SoundPlayer.h"

using namespace nm;

namespace {

// Runs with SDL's audio driver set to `driver`, starting the audio
// subsystem afresh.
struct AudioDriver {
    std::string before;
    explicit AudioDriver(const char* driver) {
        if (const char* d = std::getenv("SDL_AUDIODRIVER")) before = d;
        setenv("SDL_AUDIODRIVER", driver, 1);
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ~AudioDriver() {
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (before.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", before.c_str(), 1);
    }
};

struct SoundPlayerTest : ::testing::Test {
    std::vector<std::string> notices;
    // The sounds of the assets folder, as the toolkit's search paths find them.
    static std::string findSound(const std::string& name) {
        std::filesystem::path path = std::filesystem::path(NM_ASSETS_DIR) / name;
        return std::filesystem::exists(path) ? path.string() : std::string();
    }
    void listen(SoundPlayer& player) {
        player.setNotice([this](const std::string& n) { notices.push_back(n); });
    }
};

TEST_F(SoundPlayerTest, WithoutADeviceSaysOnceThatSoundIsOffAndGoesOn) {
    AudioDriver none("no-such-driver");
    SoundPlayer player(findSound);
    listen(player);
    player.playEffect("touch.mp3");
    player.playEffect("touch.mp3");
    EXPECT_FALSE(player.finishLoading());
    player.playEffect("touch.mp3");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("sound is off"), std::string::npos) << notices[0];
    EXPECT_EQ(player.playedEffects().size(), 3u);
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
}

TEST_F(SoundPlayerTest, FirstEffectLoadsTheMixerAndLaterOnesPlayAtOnce) {
    AudioDriver dummy("dummy");
    SoundPlayer player(findSound);
    listen(player);
    EXPECT_FALSE(player.isBackgroundMusicPlaying());  // nothing loaded yet, nothing playing
    player.playEffect("touch.mp3");
    player.playEffect("missing.mp3");  // asked for while loading: dropped quietly
    EXPECT_TRUE(player.finishLoading());
    player.playEffect("touch.mp3");
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(player.playedEffects(), (std::vector<std::string>{"touch.mp3", "missing.mp3", "touch.mp3"}));
    EXPECT_FALSE(player.isBackgroundMusicPlaying());
    player.stopBackgroundMusic();
}

}  // namespace
