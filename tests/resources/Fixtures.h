// Test material for the resource suite: a real PNG, WAV files of a chosen length, bundles and tables on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/PngFile.h"
#include "support/TempDir.h"

namespace ResTest {

using TestSupport::kPng;

inline void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A PCM WAV file of `frames` silent frames; `extraChunk` puts a "LIST" chunk of odd size before "data".
inline std::string Wav(uint32_t frames, int rate = 8000, int channels = 1, bool extraChunk = false) {
    const uint32_t block = 2u * channels;
    std::string w = "RIFF";
    PutLe(w, 0, 4);  // size: readers do not rely on it
    w += "WAVEfmt ";
    PutLe(w, 16, 4);
    PutLe(w, 1, 2);  // PCM
    PutLe(w, channels, 2);
    PutLe(w, rate, 4);
    PutLe(w, rate * block, 4);
    PutLe(w, block, 2);
    PutLe(w, 16, 2);
    if (extraChunk) {
        w += "LIST";
        PutLe(w, 3, 4);
        w += std::string("abc\0", 4);  // 3 bytes and the pad byte
    }
    w += "data";
    PutLe(w, frames * block, 4);
    w += std::string(frames * block, '\0');
    return w;
}

using TempDir = TestSupport::TempDir;

}  // namespace ResTest
