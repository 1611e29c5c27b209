// An audio clip asset: its encoded file as packed, its length, and decoded samples the audio layer attaches.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Asset.h"

namespace Engine {

// Interleaved 16-bit signed samples, as a player needs them; the audio layer fills it (the engine core
// decodes nothing but the length of plain PCM WAV files).
struct PcmAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    double Seconds() const {
        return sampleRate > 0 && channels > 0 ? double(samples.size()) / channels / sampleRate : 0.0;
    }
};

class AudioClip : public Asset {
public:
    // `data` is the encoded file (WAV, Ogg Vorbis, ...). The length is read from the file when it is a
    // PCM WAV file or when a length reader is installed, else 0 until decoded samples are attached.
    AudioClip(std::string name, std::string data);
    ~AudioClip() override;

    // Seconds of sound.
    double length() const { return _length; }

    // Decoded samples, attached by whoever decodes the file (the audio layer); null before that.
    const PcmAudio* pcm() const { return _pcm.get(); }
    void SetPcm(PcmAudio pcm);

    // Whoever holds something made from this clip (a mixer chunk playing it) hears once, before the clip
    // is freed, so it can stop using it first. Listeners are called on the main thread.
    using ReleaseListener = std::function<void(AudioClip&)>;
    int AddReleaseListener(ReleaseListener listener);
    void RemoveReleaseListener(int id);

    // The audio layer's decoder of lengths (seconds, or nothing) for files the core does not read; one for
    // the process, set before clips are loaded.
    using LengthReader = std::function<std::optional<double>(std::string_view encoded)>;
    static void SetLengthReader(LengthReader reader);

    // Seconds of a PCM WAV file (RIFF, "fmt " then "data"); nothing for anything else.
    static std::optional<double> WavLength(std::string_view encoded);

private:
    double _length = 0;
    std::unique_ptr<PcmAudio> _pcm;
    std::vector<std::pair<int, ReleaseListener>> _releaseListeners;
    int _nextListener = 1;
};

}  // namespace Engine
