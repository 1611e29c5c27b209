// Picture assets: a texture from a bundle (its PNG file and size) and a render texture made by scripts.
#pragma once

#include <string>

#include "engine/Asset.h"

namespace Engine {

class Texture : public Asset {
public:
    // A bundle texture: `png` is the PNG file, `width` and `height` its size in pixels.
    Texture(std::string name, std::string png, int width, int height)
        : Asset(std::move(name), AssetKind::Texture, std::move(png), width, height) {}
};

// A texture to draw into, of a given size, holding no file; it is not part of any bundle.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height) : Texture("", "", width, height) {}
};

}  // namespace Engine
