#pragma once
// SoundPlayer: short sound effects (SDL_mixer on the desktop, Web Audio in
// the browser), found through the lookup it is given (the toolkit's
// resource search paths). Every request is remembered, so tests can read
// what was played, whether or not a sound was heard.
//
// SDL_mixer is not linked: it pulls in some thirty libraries (MIDI, module,
// Ogg, FLAC, JACK, GLib...) whose loading and constructors cost every start
// a few milliseconds before any sound plays. It is loaded at the first
// effect instead, on a thread of its own, which then opens the device and
// plays that effect (a few milliseconds late, once); later effects play at
// once. Without a sound device, or without the library, the player says so
// once through its notice and stays silent.
//
//   ctx.sound().setNotice([](const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); });
//   ctx.sound().playEffect("touch.mp3");
//
// Threading: the calls are for the UI thread; the notice may come from the
// loading thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace nm {

class SoundPlayer {
public:
    // The full path of a sound file by its name; "" when there is none.
    using FileFinder = std::function<std::string(const std::string& name)>;

    explicit SoundPlayer(FileFinder findFile);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // loop false, pitch 1, pan 0, gain 1 are the only settings the app uses.
    void playEffect(const std::string& name);
    bool isBackgroundMusicPlaying() const;
    void stopBackgroundMusic();
    const std::vector<std::string>& playedEffects() const { return m_played; }
    void clearHistory() { m_played.clear(); }

    // Told once, in one sentence, when sound turns out to be off.
    void setNotice(std::function<void(const std::string&)> notice) { m_notice = std::move(notice); }
    // Waits until the library is loaded and the device opened (or found
    // missing); true when effects can be heard.
    bool finishLoading();

private:
    enum class State { Unloaded, Loading, On, Off };
    struct Mixer;

    void load(std::string firstEffect);
    void playNow(const std::string& name);
    void turnOff(const std::string& why);

    FileFinder m_findFile;
    std::function<void(const std::string&)> m_notice;
    std::vector<std::string> m_played;
    std::thread m_loader;
    mutable std::mutex m_mutex;  // guards m_state and m_waiting while the loader runs
    State m_state = State::Unloaded;
    std::vector<std::string> m_waiting;  // asked for while loading
    std::unique_ptr<Mixer> m_mixer;      // the loader's until the state is On
    std::map<std::string, Mix_Chunk*> m_chunks;
};

}  // namespace nm
