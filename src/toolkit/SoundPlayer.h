#pragma once
// SoundPlayer: short sound effects through SDL_mixer, found through the
// resource search paths. Without a sound device it stays silent; every
// request is still remembered so tests can read what was played.
#include <string>
#include <vector>

namespace tk {

class SoundPlayer {
public:
    // loop false, pitch 1, pan 0, gain 1 are the only settings the app uses.
    static void playEffect(const std::string& name);
    static bool isBackgroundMusicPlaying();
    static void stopBackgroundMusic();
    static const std::vector<std::string>& playedEffects();
    static void clearHistory();
    static void shutdown();
};

}  // namespace tk
