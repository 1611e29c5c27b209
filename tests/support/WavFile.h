// Test material for audio: a PCM WAV file of a chosen length, with sizes a strict reader accepts.
#pragma once

#include <cstdint>
#include <string>

namespace AudioTest {

inline void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// `seconds` of a quiet 16-bit mono tone at `rate` (not all zero, so a decoder cannot mistake it for nothing).
inline std::string WavFile(double seconds, uint32_t rate = 22050) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::string w = "RIFF";
    PutLe(w, 36 + frames * 2, 4);
    w += "WAVEfmt ";
    PutLe(w, 16, 4);
    PutLe(w, 1, 2);  // PCM
    PutLe(w, 1, 2);  // mono
    PutLe(w, rate, 4);
    PutLe(w, rate * 2, 4);
    PutLe(w, 2, 2);
    PutLe(w, 16, 2);
    w += "data";
    PutLe(w, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) PutLe(w, (i / 50) % 2 ? 200u : static_cast<uint16_t>(-200), 2);
    return w;
}

// `seconds` of silence as a 32-bit float WAV file: a format the engine core cannot tell the length of.
inline std::string FloatWavFile(double seconds, uint32_t rate = 22050) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::string w = "RIFF";
    PutLe(w, 36 + frames * 4, 4);
    w += "WAVEfmt ";
    PutLe(w, 16, 4);
    PutLe(w, 3, 2);  // IEEE float
    PutLe(w, 1, 2);
    PutLe(w, rate, 4);
    PutLe(w, rate * 4, 4);
    PutLe(w, 4, 2);
    PutLe(w, 32, 2);
    w += "data";
    PutLe(w, frames * 4, 4);
    w += std::string(frames * 4, '\0');
    return w;
}

}  // namespace AudioTest
