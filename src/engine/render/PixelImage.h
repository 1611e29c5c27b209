// A picture in memory as 8-bit RGBA rows, and its PNG encoding and decoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Render {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel

    PixelImage() = default;
    PixelImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {}
    Color32 At(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// PNG bytes of the picture; empty (with the reason in `error`) when encoding fails.
std::vector<uint8_t> EncodePng(const PixelImage& image, std::string* error = nullptr);
// PNG bytes (colour type RGB, no alpha) of `rgb`: width * height pixels of 3 bytes, rows top to bottom.
std::vector<uint8_t> EncodePngRgb(int width, int height, const std::vector<uint8_t>& rgb,
                                  std::string* error = nullptr);
// The picture in PNG (or any format the image library reads); nullopt when the bytes are not one.
std::optional<PixelImage> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
// Writes the PNG of the picture to a file; false with the reason in `error` when it cannot.
bool WritePng(const PixelImage& image, const std::string& path, std::string* error = nullptr);

}  // namespace Engine::Render
