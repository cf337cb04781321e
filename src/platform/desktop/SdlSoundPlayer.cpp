#include "platform/SoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/desktop/LateLibrary.h"

namespace nm {
namespace {

// ALSA's own complaints (a missing card, an unknown PCM) would otherwise go
// to stderr line by line before SDL reports that no device could be opened.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler"))) set(quietAlsa);
    // Left loaded: SDL keeps using the library.
}

}  // namespace

// The functions of SDL_mixer the player uses, looked up once loaded.
struct SoundPlayer::Mixer {
    void* library = nullptr;
    decltype(&Mix_Init) init = nullptr;
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_PlayingMusic) playingMusic = nullptr;
    decltype(&Mix_HaltMusic) haltMusic = nullptr;

    bool resolve() {
        library = loadFirstLibrary({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"});
        if (!library) return false;
        auto find = [this](auto& fn, const char* name) { return findFunction(library, fn, name); };
        return find(init, "Mix_Init") && find(openAudio, "Mix_OpenAudio") && find(closeAudio, "Mix_CloseAudio") &&
               find(loadWavRw, "Mix_LoadWAV_RW") && find(freeChunk, "Mix_FreeChunk") &&
               find(playChannelTimed, "Mix_PlayChannelTimed") && find(playingMusic, "Mix_PlayingMusic") &&
               find(haltMusic, "Mix_HaltMusic");
    }
};

SoundPlayer::SoundPlayer(FileFinder findFile) : m_findFile(std::move(findFile)) {}

SoundPlayer::~SoundPlayer() {
    finishLoading();
    if (m_state != State::On) return;
    for (auto& [name, chunk] : m_chunks)
        if (chunk) m_mixer->freeChunk(chunk);
    m_mixer->closeAudio();
}

bool SoundPlayer::finishLoading() {
    if (m_loader.joinable()) m_loader.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state == State::On;
}

void SoundPlayer::playEffect(const std::string& name) {
    m_played.push_back(name);
    std::unique_lock<std::mutex> lock(m_mutex);
    switch (m_state) {
        case State::On:
            lock.unlock();
            if (m_loader.joinable()) m_loader.join();  // done already; hands its chunks over
            playNow(name);
            return;
        case State::Off: return;
        case State::Loading: m_waiting.push_back(name); return;
        case State::Unloaded: break;
    }
    lock.unlock();
    // The audio subsystem starts here, on the UI thread like the rest of
    // SDL's set-up; the library and the device come on the loader's thread.
    silenceAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        turnOff(std::string("no sound device (") + SDL_GetError() + ")");
        return;
    }
    lock.lock();
    m_state = State::Loading;
    lock.unlock();
    m_loader = std::thread([this, name] {
        load(name);
        // SDL keeps per-thread data (its error text) for a thread it did not
        // start until that thread lets it go.
        SDL_TLSCleanup();
    });
}

void SoundPlayer::load(std::string firstEffect) {
    auto mixer = std::make_unique<Mixer>();
    if (!mixer->resolve()) {
        turnOff("the sound library SDL2_mixer cannot be loaded");
        return;
    }
    mixer->init(MIX_INIT_MP3);
    if (mixer->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        turnOff(std::string("no sound device (") + SDL_GetError() + ")");
        return;
    }
    m_mixer = std::move(mixer);
    playNow(firstEffect);
    // Whatever was asked for meanwhile plays now; from here on the UI
    // thread plays for itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& name : m_waiting) playNow(name);
    m_waiting.clear();
    m_state = State::On;
}

void SoundPlayer::playNow(const std::string& name) {
    auto it = m_chunks.find(name);
    if (it == m_chunks.end()) {
        std::string path = m_findFile(name);
        Mix_Chunk* chunk = path.empty() ? nullptr : m_mixer->loadWavRw(SDL_RWFromFile(path.c_str(), "rb"), 1);
        it = m_chunks.emplace(name, chunk).first;
    }
    if (it->second) m_mixer->playChannelTimed(-1, it->second, 0, -1);
}

void SoundPlayer::turnOff(const std::string& why) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = State::Off;
        m_waiting.clear();
    }
    if (m_notice) m_notice(why + "; sound is off");
}

bool SoundPlayer::isBackgroundMusicPlaying() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state == State::On && m_mixer->playingMusic() != 0;
}

void SoundPlayer::stopBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == State::On) m_mixer->haltMusic();
}

}  // namespace nm
