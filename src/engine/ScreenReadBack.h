// The screen's read-back as the engine core offers it: the host that draws the screen installs the source.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

// A picture as 8-bit red-green-blue rows without alpha, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes
};

// The core knows no renderer; the host installs one that draws the current world and reads it back,
// and the PNG encoder beside it. Main thread only.
class ScreenReadBack {
public:
    struct Source {
        std::function<RgbImage()> readScreen;  // the whole screen as drawn now
        // PNG bytes of the picture; throws std::runtime_error when it cannot encode.
        std::function<std::vector<uint8_t>(const RgbImage&)> encodePng;
    };

    static void Install(Source source);
    static void Uninstall();
    static bool Installed();

    // Throw std::runtime_error when no source is installed (a run that cannot draw).
    static RgbImage ReadScreen();
    static std::vector<uint8_t> EncodePng(const RgbImage& image);
};

}  // namespace Engine
