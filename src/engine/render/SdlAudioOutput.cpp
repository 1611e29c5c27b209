// SDL2_mixer playback: opening the device with its fallbacks, decoding clips into their attached samples,
// and mixer channels handed out per start so that a reused channel reads as ended for its earlier sound.
#include "engine/render/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/render/Mixer.h"

namespace Engine::Render {
namespace {
constexpr int kFirstChannels = 16;
uint64_t nextSerial = 1;  // across players, so a voice of a closed player never matches a new one

// Seconds of sound in an encoded file as the open device would play it; nothing when it does not decode.
std::optional<double> DecodedSeconds(std::string_view encoded, int rate, int channels) {
    Mix_Chunk* chunk = DecodeChunk(encoded);
    if (!chunk) return std::nullopt;
    double seconds = double(chunk->alen) / (sizeof(int16_t) * static_cast<unsigned>(channels * rate));
    Mix_FreeChunk(chunk);
    return seconds;
}
}  // namespace

SdlAudioOutput::SdlAudioOutput() {
    std::string errors;
    const char* named = SDL_getenv("SDL_AUDIODRIVER");
    if (named && *named) {
        if (TryOpen(named)) {
            Install(this);
            return;
        }
        errors = std::string("SDL_AUDIODRIVER=") + named + ": " + SDL_GetError();
    }
    if (TryOpen(nullptr)) {
        if (!errors.empty())
            Debug::LogWarning("Audio: " + errors + "; playing on the default driver " + _driver);
        Install(this);
        return;
    }
    errors += (errors.empty() ? "" : "; ") + std::string("default driver: ") + SDL_GetError();
    if (TryOpen("dummy")) {
        Debug::LogWarning("Audio: no sound device opened (" + errors + "); sound plays on the dummy driver");
        Install(this);
        return;
    }
    Debug::LogError("Audio: no sound device opened (" + errors + "; dummy: " + SDL_GetError() +
                    "); nothing will sound");
}

bool SdlAudioOutput::TryOpen(const char* driver) {
    if (!OpenMixer(driver)) return false;
    Uint16 format = 0;
    Mix_QuerySpec(&_rate, &format, &_channels);
    const char* current = SDL_GetCurrentAudioDriver();
    _driver = current ? current : "";
    _open = true;
    // Lengths of files the engine core does not read itself (Ogg Vorbis, compressed WAV, ...): decoded once
    // while loading, which the core's reader asks for only when it cannot tell.
    AudioClip::SetLengthReader([rate = _rate, channels = _channels](std::string_view encoded) {
        return DecodedSeconds(encoded, rate, channels);
    });
    Mix_AllocateChannels(kFirstChannels);
    _serials.assign(kFirstChannels, 0);
    _clipOf.assign(kFirstChannels, 0);
    return true;
}

SdlAudioOutput::~SdlAudioOutput() {
    Uninstall(this);
    if (!_open) return;
    AudioClip::SetLengthReader(nullptr);
    Mix_HaltChannel(-1);
    for (auto& [id, d] : _decoded) {
        if (AudioClip* clip = d.clip.get()) clip->RemoveReleaseListener(d.listener);
        Mix_FreeChunk(d.chunk);
    }
    _decoded.clear();
    CloseMixer();
}

bool SdlAudioOutput::Owns(AudioVoice voice) const {
    return _open && voice.channel >= 0 && voice.channel < channelCount() &&
           _serials[static_cast<size_t>(voice.channel)] == voice.serial;
}

Mix_Chunk* SdlAudioOutput::ChunkFor(AudioClip& clip) {
    if (auto it = _decoded.find(clip.GetInstanceID()); it != _decoded.end()) return it->second.chunk;
    const PcmAudio* pcm = clip.pcm();
    if (!pcm || pcm->sampleRate != _rate || pcm->channels != _channels) {
        // Decoded once into the device's own format and attached to the clip, which owns the samples.
        const std::string& encoded = clip.text();
        SDL_RWops* rw = SDL_RWFromConstMem(encoded.data(), static_cast<int>(encoded.size()));
        Mix_Chunk* decoded = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!decoded) {
            Debug::LogError("Audio: cannot decode audio clip " + clip.name() + ": " + Mix_GetError());
            return nullptr;
        }
        PcmAudio out;
        out.sampleRate = _rate;
        out.channels = _channels;
        out.samples.resize(decoded->alen / sizeof(int16_t));
        std::memcpy(out.samples.data(), decoded->abuf, out.samples.size() * sizeof(int16_t));
        Mix_FreeChunk(decoded);
        clip.SetPcm(std::move(out));
        pcm = clip.pcm();
    }
    if (pcm->samples.empty()) return nullptr;  // a clip without sound plays nothing
    // The chunk reads the clip's samples in place, so the clip's release must halt it first.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(pcm->samples.data())),
                                         static_cast<Uint32>(pcm->samples.size() * sizeof(int16_t)));
    if (!chunk) {
        Debug::LogError("Audio: cannot play audio clip " + clip.name() + ": " + Mix_GetError());
        return nullptr;
    }
    int64_t id = clip.GetInstanceID();
    int listener = clip.AddReleaseListener([this, id](AudioClip&) { Release(id); });
    _decoded.emplace(id, Decoded{chunk, Ref<AudioClip>(clip), listener});
    return chunk;
}

void SdlAudioOutput::Release(int64_t clipId) {
    auto it = _decoded.find(clipId);
    if (it == _decoded.end()) return;
    for (size_t c = 0; c < _clipOf.size(); ++c)
        if (_clipOf[c] == clipId) {
            Mix_HaltChannel(static_cast<int>(c));
            _clipOf[c] = 0;
        }
    Mix_FreeChunk(it->second.chunk);
    _decoded.erase(it);
}

int SdlAudioOutput::FreeChannel() {
    // Mix_Playing counts a paused channel: a paused sound keeps its channel.
    for (int c = 0; c < channelCount(); ++c)
        if (!Mix_Playing(c)) return c;
    int first = channelCount();
    int count = Mix_AllocateChannels(first * 2);
    _serials.resize(static_cast<size_t>(count), 0);
    _clipOf.resize(static_cast<size_t>(count), 0);
    return first < count ? first : -1;
}

AudioVoice SdlAudioOutput::Play(AudioClip& clip, bool loop, float gain) {
    if (!_open) return {};
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return {};
    int channel = FreeChannel();
    if (channel < 0) {
        Debug::LogError("Audio: no mixer channel for " + clip.name());
        return {};
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Debug::LogError("Audio: cannot play " + clip.name() + ": " + Mix_GetError());
        return {};
    }
    auto c = static_cast<size_t>(channel);
    _serials[c] = nextSerial++;
    _clipOf[c] = clip.GetInstanceID();
    return {channel, _serials[c]};
}

void SdlAudioOutput::Pause(AudioVoice voice) {
    if (Owns(voice)) Mix_Pause(voice.channel);
}

void SdlAudioOutput::Halt(AudioVoice voice) {
    if (!Owns(voice)) return;
    Mix_HaltChannel(voice.channel);
    _clipOf[static_cast<size_t>(voice.channel)] = 0;
}

void SdlAudioOutput::SetGain(AudioVoice voice, float gain) {
    if (Owns(voice))
        Mix_Volume(voice.channel,
                   static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

bool SdlAudioOutput::IsPlaying(AudioVoice voice) const {
    return Owns(voice) && Mix_Playing(voice.channel) && !Mix_Paused(voice.channel);
}

bool SdlAudioOutput::IsPaused(AudioVoice voice) const {
    return Owns(voice) && Mix_Playing(voice.channel) && Mix_Paused(voice.channel);
}

}  // namespace Engine::Render
