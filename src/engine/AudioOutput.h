// The platform's sound player as audio sources see it: voices that each play one clip from its start.
#pragma once

#include <cstdint>

namespace Engine {

class AudioClip;

// One start of a sound: its voice and which start of that voice it was, so a voice reused by a later
// sound reads as ended for the earlier one.
struct AudioVoice {
    int channel = -1;
    uint64_t serial = 0;
    explicit operator bool() const { return channel >= 0; }
};

// Main thread only. The engine core knows only this face; the SDL2_mixer player (engine/render) is one.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts `clip` from its beginning at `gain` (0..1; 0 keeps it playing silently); an empty voice when
    // nothing could be started (the reason is logged). A clip released while it plays is halted first.
    virtual AudioVoice Play(AudioClip& clip, bool loop, float gain) = 0;
    virtual void Pause(AudioVoice voice) = 0;
    virtual void Halt(AudioVoice voice) = 0;
    virtual void SetGain(AudioVoice voice, float gain) = 0;
    // Sounding now: started, neither paused nor ended nor halted.
    virtual bool IsPlaying(AudioVoice voice) const = 0;
    virtual bool IsPaused(AudioVoice voice) const = 0;

    // The player audio sources use; null when none is open (sources then play nothing).
    static AudioOutput* Current();

protected:
    // A player installs itself while it is open and removes itself before it closes.
    static void Install(AudioOutput* output);
    static void Uninstall(AudioOutput* output);
};

}  // namespace Engine
