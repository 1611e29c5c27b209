// Pixel material of the renderer's tests: the primary colours, a colour comparison with a tolerance, the
// 8x8 quadrant picture, and the 200x100 overlay canvas the pixel tests draw on.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Texture.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/Widgets.h"

namespace RenderTest {

using Engine::Render::Color32;

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255};

// Red, green and blue each within `tolerance` (alpha is not compared).
inline bool Near(Color32 a, Color32 b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// An 8x8 picture in quadrants as a PNG: red top left, green top right, blue bottom left, white bottom
// right.
inline std::string QuadrantPng() {
    Engine::Render::PixelImage picture(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Color32 c = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
            uint8_t* p = &picture.rgba[static_cast<size_t>((y * 8 + x) * 4)];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::vector<uint8_t> png = Engine::Render::EncodePng(picture);
    return {png.begin(), png.end()};
}

// A root overlay canvas "Canvas" of reference size 200x100: on a 200x100 frame a canvas unit is a pixel.
inline Engine::GameObject& Canvas200x100() {
    Engine::GameObject& go = Engine::GameObject::Create("Canvas", nullptr, true);
    go.AddComponent<Engine::UI::Canvas>();
    go.AddComponent<Engine::UI::CanvasScaler>().referenceResolution = {200, 100};
    return go;
}

}  // namespace RenderTest
