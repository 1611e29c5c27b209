// The engine's audio source: a player for one clip at a time with its own volume, mute and loop flags.
#pragma once

#include <functional>
#include <string>

#include "engine/AudioClip.h"
#include "engine/AudioOutput.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace Engine {

// Plays through AudioOutput::Current(); with no player open every call keeps its state and sounds nothing.
class AudioSource : public Component {
public:
    ~AudioSource() override;
    std::string TypeName() const override { return "AudioSource"; }
    // Fields: "clip" (an asset name, looked up now or, when the lookup finds nothing yet, at the first Play
    // or read of the clip; in a copy, a clip code set is the same clip), "mute", "volume", "loop".
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnDestroy() override;

    // Null once the clip is released. Setting another clip stops what plays.
    AudioClip* clip() const;
    void SetClip(AudioClip* clip);
    // True while the clip sounds (muted included); false when paused, stopped or ended.
    bool isPlaying() const;
    bool mute() const { return _mute; }
    void SetMute(bool mute);
    // 0..1, clamped.
    float volume() const { return _volume; }
    void SetVolume(float volume);
    // Read when playback starts.
    bool loop() const { return _loop; }
    void SetLoop(bool loop) { _loop = loop; }

    // From the clip's start (also after Pause); nothing without a clip.
    void Play();
    // Holds the sound where it is; nothing unless playing.
    void Pause();
    void Stop();

    // How scene and template fields name clips: asset name to clip (null when none yet); set by the host.
    // A name still found by nothing at the first Play is an error line, and the source stays without a clip.
    using ClipLookup = std::function<AudioClip*(const std::string& assetName)>;
    static void SetClipLookup(ClipLookup lookup);

private:
    float Gain() const { return _mute ? 0.0f : _volume; }
    void Halt();
    // Looks the scene's clip name up while no clip is held; `final` gives up on it (with an error line) when
    // nothing is found.
    void ResolvePending(bool final) const;

    mutable Ref<AudioClip> _clip;
    std::string _clipName;                  // named by the scene; found again after a release
    mutable bool _clipNameGivenUp = false;  // nothing held it at a Play
    AudioVoice _voice;
    bool _mute = false;
    float _volume = 1.0f;
    bool _loop = false;
};

}  // namespace Engine
