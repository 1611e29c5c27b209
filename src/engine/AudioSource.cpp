// Audio sources: state kept here, sound made by the current player.
#include "engine/AudioSource.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

namespace Engine {
namespace {
AudioSource::ClipLookup& Lookup() {
    static AudioSource::ClipLookup lookup;
    return lookup;
}
}  // namespace

AudioSource::~AudioSource() {
    Halt();
}

void AudioSource::SetClipLookup(ClipLookup lookup) {
    Lookup() = std::move(lookup);
}

void AudioSource::Deserialize(const nlohmann::json& fields, SceneLoadContext& context) {
    Component::Deserialize(fields, context);
    std::string clipName;
    if (context.Read(fields, "clip", clipName)) {
        Halt();
        _clip = nullptr;
        _clipName.clear();
        _clipNameGivenUp = false;
        Ref<AudioClip> copied;  // a copy's clip that code set: the same object, no name
        if (context.ReadAsset(fields, "clip", copied) && copied) {
            _clip = copied;
        } else {
            _clipName = clipName;
            ResolvePending(false);  // the resources may not be ready while the boot scene loads
        }
    }
    context.Read(fields, "mute", _mute);
    context.Read(fields, "loop", _loop);
    float v = _volume;
    if (context.Read(fields, "volume", v)) SetVolume(v);
}

void AudioSource::Serialize(nlohmann::json& fields, SceneSaveContext& context) const {
    if (!_clipName.empty())
        context.Write(fields, "clip", _clipName);  // found again by name after a release, as here
    else if (_clip)
        context.WriteAsset(fields, "clip", _clip);
    else
        context.Write(fields, "clip", std::string());
    context.Write(fields, "mute", _mute);
    context.Write(fields, "loop", _loop);
    context.Write(fields, "volume", _volume);
}

void AudioSource::ResolvePending(bool final) const {
    if (_clipName.empty() || _clipNameGivenUp || _clip.get()) return;
    // A clip the resources released (a full account switch) is found anew, from the bundles then in use.
    if (AudioClip* found = Lookup() ? Lookup()(_clipName) : nullptr) {
        _clip = found;
    } else if (final) {
        Debug::LogError("AudioSource " + name() + ": no audio clip named \"" + _clipName + "\"");
        _clipNameGivenUp = true;
    }
}

AudioClip* AudioSource::clip() const {
    ResolvePending(false);
    return _clip.get();
}

void AudioSource::OnDestroy() {
    Halt();
}

void AudioSource::Halt() {
    if (!_voice) return;
    if (AudioOutput* out = AudioOutput::Current()) out->Halt(_voice);
    _voice = {};
}

void AudioSource::SetClip(AudioClip* clip) {
    _clipName.clear();
    if (clip != _clip.get()) Halt();
    _clip = clip;
}

bool AudioSource::isPlaying() const {
    AudioOutput* out = AudioOutput::Current();
    return _voice && out && out->IsPlaying(_voice);
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    if (AudioOutput* out = AudioOutput::Current(); out && _voice) out->SetGain(_voice, Gain());
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (AudioOutput* out = AudioOutput::Current(); out && _voice) out->SetGain(_voice, Gain());
}

void AudioSource::Play() {
    Halt();
    ResolvePending(true);
    AudioClip* clip = _clip.get();
    AudioOutput* out = AudioOutput::Current();
    if (!clip || !out) return;
    _voice = out->Play(*clip, _loop, Gain());
}

void AudioSource::Pause() {
    if (isPlaying()) AudioOutput::Current()->Pause(_voice);
}

void AudioSource::Stop() {
    Halt();
}

}  // namespace Engine
