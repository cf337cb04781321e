// SoundPlayer in the browser: effects through Web Audio. The file is read
// from the page's preloaded assets and decoded by the browser once, then
// played from its decoded buffer. A browser without Web Audio is silent,
// and says so once through the notice.
#include <emscripten.h>

#include "platform/SoundPlayer.h"

namespace nm {

struct SoundPlayer::Mixer {};

namespace {

// clang-format off
// 0: playing (or decoding, then playing); 1: no Web Audio here.
EM_JS(int, nm_sound_play, (const char* path), {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 1;
    var s = Module.nmSound || (Module.nmSound = {context: new AC(), buffers: {}});
    var name = UTF8ToString(path);
    var play = function(buffer) {
        if (s.context.state === 'suspended') s.context.resume();
        var source = s.context.createBufferSource();
        source.buffer = buffer;
        source.connect(s.context.destination);
        source.start();
    };
    var known = s.buffers[name];
    if (known instanceof AudioBuffer) { play(known); return 0; }
    if (known) return 0;  // still decoding
    var bytes;
    try { bytes = FS.readFile(name); } catch (e) { return 0; }
    s.buffers[name] = true;
    s.context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length),
                              function(b) { s.buffers[name] = b; play(b); },
                              function() { s.buffers[name] = null; });
    return 0;
});
// clang-format on

}  // namespace

SoundPlayer::SoundPlayer(FileFinder findFile) : m_findFile(std::move(findFile)) {}

SoundPlayer::~SoundPlayer() = default;

bool SoundPlayer::finishLoading() { return m_state != State::Off; }

void SoundPlayer::playEffect(const std::string& name) {
    m_played.push_back(name);
    if (m_state == State::Off) return;
    std::string path = m_findFile(name);
    if (path.empty()) return;
    if (nm_sound_play(path.c_str()) != 0) turnOff("this browser has no Web Audio");
    else m_state = State::On;
}

void SoundPlayer::turnOff(const std::string& why) {
    m_state = State::Off;
    if (m_notice) m_notice(why + "; sound is off");
}

bool SoundPlayer::isBackgroundMusicPlaying() const { return false; }

void SoundPlayer::stopBackgroundMusic() {}

}  // namespace nm
