// Bundle pictures as SDL textures: decoded through the image library once, then reused.
#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <vector>

#include "engine/Debug.h"
#include "engine/render/PixelImage.h"

namespace Engine::Render {

// Must run while the renderer still exists, since destroying a renderer frees its textures too;
// UIRenderer resets the cache first.
TextureCache::~TextureCache() {
    for (auto& [id, drawn] : _textures)
        if (drawn.texture) SDL_DestroyTexture(drawn.texture);
}

// The pointer refers to an entry in the map. Later inserts do not move it, but EndFrame may erase
// it, so use it within the frame.
const TextureCache::Drawn* TextureCache::Get(const Asset& asset) {
    if (auto it = _textures.find(asset.GetInstanceID()); it != _textures.end()) {
        it->second.lastUsed = _frame;
        // A failed picture keeps an entry with a null texture, so it is neither decoded nor logged
        // again while that entry lasts.
        return it->second.texture ? &it->second : nullptr;
    }
    Drawn drawn;
    drawn.lastUsed = _frame;
    drawn.asset = const_cast<Asset*>(&asset);
    std::string error = "not a texture";
    std::optional<PixelImage> picture;
    if (asset.kind() == AssetKind::Texture) {
        auto bytes = asset.bytes();
        picture = DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()), &error);
    }
    if (picture && picture->width > 0 && picture->height > 0) {
        // The surface only borrows the picture's pixels, four bytes each. Creating the texture
        // copies them, so both surface and picture can go afterwards.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(picture->rgba.data(), picture->width, picture->height, 32,
                                               picture->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface) {
            drawn.texture = SDL_CreateTextureFromSurface(_renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (drawn.texture) {
            drawn.width = picture->width;
            drawn.height = picture->height;
            SDL_SetTextureBlendMode(drawn.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(drawn.texture, SDL_ScaleModeLinear);  // smooth when drawn smaller
            ++_decoded;
        } else {
            error = SDL_GetError();
        }
    }
    if (!drawn.texture) Debug::LogWarning("cannot draw the picture " + asset.name() + ": " + error);
    auto& kept = _textures.emplace(asset.GetInstanceID(), std::move(drawn)).first->second;
    return kept.texture ? &kept : nullptr;
}

void TextureCache::EndFrame() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // An entry last used in frame 10 is dropped at the end of frame 130, when the difference
        // reaches 120. Failed entries age the same way.
        if (!it->second.asset || _frame - it->second.lastUsed >= KeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    // Advanced after the sweep, so whatever this frame used has age 0 in it.
    ++_frame;
}

}  // namespace Engine::Render
