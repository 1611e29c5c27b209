// The shared screen renderer read back as RGB for the core's ScreenReadBack, and its RGB PNG encoder.
#include "engine/render/ScreenReadBackSource.h"

#include <stdexcept>

#include "engine/ScreenReadBack.h"
#include "engine/render/PixelImage.h"
#include "engine/render/ScreenCapture.h"

namespace Engine::Render {
namespace {

// Each call draws a new frame through ScreenCapture, so it belongs on the thread that owns the
// shared renderer.
RgbImage ReadScreenRgb() {
    PixelImage frame = ScreenCapture::ReadPixels();
    RgbImage image;
    image.width = frame.width;
    image.height = frame.height;
    // The cast comes first so the product is computed in size_t, not int.
    image.rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
    for (size_t i = 0, n = static_cast<size_t>(frame.width) * frame.height; i < n; ++i) {
        // Alpha is dropped, not blended in: pixel 2 takes bytes 8 to 10 into 6 to 8 and skips byte
        // 11.
        image.rgb[i * 3] = frame.rgba[i * 4];
        image.rgb[i * 3 + 1] = frame.rgba[i * 4 + 1];
        image.rgb[i * 3 + 2] = frame.rgba[i * 4 + 2];
    }
    return image;
}

std::vector<uint8_t> EncodeRgb(const RgbImage& image) {
    std::string error;
    std::vector<uint8_t> png = EncodePngRgb(image.width, image.height, image.rgb, &error);
    // An empty result is how the encoder reports failure, so callers get an exception carrying its
    // message.
    if (png.empty()) throw std::runtime_error(error);
    return png;
}

}  // namespace

void InstallScreenReadBack() {
    ScreenReadBack::Install({ReadScreenRgb, EncodeRgb});
}

}  // namespace Engine::Render
