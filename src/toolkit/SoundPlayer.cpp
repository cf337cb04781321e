#include "toolkit/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>

#include "toolkit/Resources.h"

namespace tk {
namespace {

struct State {
    bool tried = false;
    bool open = false;
    std::map<std::string, Mix_Chunk*> chunks;
    std::vector<std::string> played;
};

State& state() {
    static State s;
    return s;
}

bool ensureOpen() {
    auto& s = state();
    if (s.tried) return s.open;
    s.tried = true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MP3);
    s.open = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    return s.open;
}

}  // namespace

void SoundPlayer::playEffect(const std::string& name) {
    auto& s = state();
    s.played.push_back(name);
    if (!ensureOpen()) return;
    auto it = s.chunks.find(name);
    if (it == s.chunks.end()) {
        std::string path = Resources::fullPath(name);
        Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
        it = s.chunks.emplace(name, chunk).first;
    }
    if (it->second) Mix_PlayChannel(-1, it->second, 0);
}

bool SoundPlayer::isBackgroundMusicPlaying() { return state().open && Mix_PlayingMusic() != 0; }

void SoundPlayer::stopBackgroundMusic() {
    if (state().open) Mix_HaltMusic();
}

const std::vector<std::string>& SoundPlayer::playedEffects() { return state().played; }

void SoundPlayer::clearHistory() { state().played.clear(); }

void SoundPlayer::shutdown() {
    auto& s = state();
    for (auto& [name, chunk] : s.chunks)
        if (chunk) Mix_FreeChunk(chunk);
    s.chunks.clear();
    if (s.open) Mix_CloseAudio();
    s.open = false;
    s.tried = false;
}

}  // namespace tk
