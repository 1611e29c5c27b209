// Whether SDL2_mixer decodes an audio file, as the device's player will: the packer refuses clips it cannot.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace App {

// Keeps SDL2_mixer open on the dummy audio driver (no device, no sound) while it lives; a mixer the
// process has open already is used as it is and left open.
class AudioDecodeCheck {
public:
    // Throws std::runtime_error when the mixer cannot be opened.
    AudioDecodeCheck();
    ~AudioDecodeCheck();
    AudioDecodeCheck(const AudioDecodeCheck&) = delete;
    AudioDecodeCheck& operator=(const AudioDecodeCheck&) = delete;

    // Null when `encoded` decodes; otherwise the mixer's reason.
    std::optional<std::string> WhyNotDecoded(std::string_view encoded) const;

private:
    bool _opened = false;  // by this check, so closed by it
};

}  // namespace App
