// The sound player over SDL2_mixer: one mixer channel per started sound, clips decoded once each.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/AudioOutput.h"
#include "engine/Ref.h"
#include "engine/render/SdlLibraries.h"

namespace Engine::Render {

// Main thread only; one open at a time. While open it is AudioOutput::Current().
class SdlAudioOutput : public AudioOutput {
public:
    // Opens the device with the driver SDL_AUDIODRIVER names, else the default one, else the dummy driver
    // with one warning in the log. Without any (an error line) nothing sounds and open() is false.
    SdlAudioOutput();
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool open() const { return _open; }
    // The driver in use ("" when closed).
    const std::string& driver() const { return _driver; }

    AudioVoice Play(AudioClip& clip, bool loop, float gain) override;
    void Pause(AudioVoice voice) override;
    void Halt(AudioVoice voice) override;
    void SetGain(AudioVoice voice, float gain) override;
    bool IsPlaying(AudioVoice voice) const override;
    bool IsPaused(AudioVoice voice) const override;

    // Mixer channels allocated now (grows when every one is in use).
    int channelCount() const { return static_cast<int>(_serials.size()); }

private:
    struct Decoded {
        Mix_Chunk* chunk = nullptr;  // over the clip's attached samples
        Ref<AudioClip> clip;
        int listener = 0;
    };
    bool TryOpen(const char* driver);
    bool Owns(AudioVoice voice) const;
    Mix_Chunk* ChunkFor(AudioClip& clip);
    void Release(int64_t clipId);
    int FreeChannel();

    SdlLibraries _sdl;
    bool _open = false;
    std::string _driver;
    int _rate = 0;
    int _channels = 0;
    std::vector<uint64_t> _serials;                 // per mixer channel: the serial of its latest start
    std::vector<int64_t> _clipOf;                   // per mixer channel: the instance id of its latest clip
    std::unordered_map<int64_t, Decoded> _decoded;  // by clip instance id
};

}  // namespace Engine::Render
