// Audio clips: the length of WAV files, attached samples and release listeners.
#include "engine/AudioClip.h"

#include <algorithm>
#include <cstring>

namespace Engine {
namespace {

// Works out a clip's length while it is built and tells its listeners when it goes away. The
// constructor first parses the bytes as a PCM WAV file, then asks the length reader, which is one
// function-local static shared by the process, and otherwise leaves 0 until SetPcm brings samples.
// A reader installed later does not change clips already built.
AudioClip::LengthReader& Reader() {
    static AudioClip::LengthReader reader;
    return reader;
}

uint32_t Le32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
uint16_t Le16(std::string_view s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                                 (static_cast<unsigned char>(s[at + 1]) << 8));
}

}  // namespace

AudioClip::AudioClip(std::string name, std::string data)
    : Asset(std::move(name), AssetKind::AudioClip, std::move(data)) {
    std::optional<double> seconds = WavLength(text());
    if (!seconds && Reader()) seconds = Reader()(text());
    _length = seconds.value_or(0.0);
}

AudioClip::~AudioClip() {
    // Moved out first: a listener may remove itself or others while it runs.
    auto listeners = std::move(_releaseListeners);
    // This body runs before the members are destroyed, so a listener can still read the clip's
    // length and samples.
    for (auto& [id, listener] : listeners)
        if (listener) listener(*this);
}

void AudioClip::SetPcm(PcmAudio pcm) {
    _pcm = std::make_unique<PcmAudio>(std::move(pcm));
    // A length already found from the file wins; the samples fill it in only while it is 0.
    if (_length == 0) _length = _pcm->Seconds();
}

int AudioClip::AddReleaseListener(ReleaseListener listener) {
    int id = _nextListener++;
    _releaseListeners.emplace_back(id, std::move(listener));
    return id;
}

void AudioClip::RemoveReleaseListener(int id) {
    std::erase_if(_releaseListeners, [id](const auto& entry) { return entry.first == id; });
}

void AudioClip::SetLengthReader(LengthReader reader) {
    Reader() = std::move(reader);
}

std::optional<double> AudioClip::WavLength(std::string_view s) {
    if (s.size() < 12 || s.substr(0, 4) != "RIFF" || s.substr(8, 4) != "WAVE") return std::nullopt;
    uint32_t byteRate = 0, blockAlign = 0;
    size_t at = 12;
    while (at + 8 <= s.size()) {
        std::string_view id = s.substr(at, 4);
        uint32_t size = Le32(s, at + 4);
        size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= s.size()) {
            if (Le16(s, body) != 1) return std::nullopt;  // not plain PCM: its length needs a decoder
            byteRate = Le32(s, body + 8);
            blockAlign = Le16(s, body + 12);
        } else if (id == "data") {
            if (byteRate == 0 || blockAlign == 0) return std::nullopt;
            uint64_t bytes = std::min<uint64_t>(size, s.size() - body);  // a cut file plays what it holds
            // Only whole sample frames count: 1003 bytes with a blockAlign of 4 and a byteRate of
            // 4000 give 1000 / 4000 = 0.25 seconds.
            return double(bytes - bytes % blockAlign) / byteRate;
        }
        // The loop condition keeps body within s.size(), so this subtraction cannot wrap, whereas
        // body + size could where size_t has 32 bits.
        if (size > s.size() - body) return std::nullopt;
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

}  // namespace Engine
