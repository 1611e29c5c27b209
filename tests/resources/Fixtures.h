// Test material for the resource suite: a real PNG, WAV files of a chosen length, bundles and tables on disk.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace ResTest {

// A real 3 x 2 RGBA PNG file.
inline const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x06"
    "\x00\x00\x00\x9d\x74\x66\x1a\x00\x00\x00\x1b\x49\x44\x41\x54\x78\x9c\x63\x60\x60\x38\xf1\x3f\x00\x88\x17"
    "\x00\x31\x03\x43\x05\x90\x03\xc4\x0b\x80\x18\x00\x9f\x75\x0d\xf3\x38\x6c\x9e\x83\x00\x00\x00\x00\x49\x45"
    "\x4e\x44\xae\x42\x60\x82",
    84);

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

// A fresh empty folder below the system's temporary folder, removed by the destructor.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& tag) {
        path = std::filesystem::temp_directory_path() /
               ("vantra-res-" + tag + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
                std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace ResTest
