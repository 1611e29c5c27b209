// The picture the interface benchmarks draw: a square gradient icon, offered to images as "icon.png".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Widgets.h"

// A `size` x `size` PNG whose red rises to the right and green upwards, blue fixed, opaque.
inline std::string IconPng(int size) {
    Engine::Render::PixelImage picture(size, size);
    const int step = 256 / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &picture.rgba[static_cast<size_t>((y * size + x) * 4)];
            p[0] = static_cast<uint8_t>(x * step), p[1] = static_cast<uint8_t>(y * step), p[2] = 160,
            p[3] = 255;
        }
    std::vector<uint8_t> png = Engine::Render::EncodePng(picture);
    return {png.begin(), png.end()};
}

// While it lives, images naming "icon.png" show the icon of `size` pixels.
class IconLookup {
public:
    explicit IconLookup(int size) : _icon("icon.png", IconPng(size), size, size) {
        Engine::UI::SetPictureLookup([this](const std::string& name) -> Engine::Asset* {
            return name == "icon.png" ? &_icon : nullptr;
        });
    }
    ~IconLookup() { Engine::UI::SetPictureLookup(nullptr); }
    IconLookup(const IconLookup&) = delete;
    IconLookup& operator=(const IconLookup&) = delete;

private:
    Engine::Texture _icon;
};
