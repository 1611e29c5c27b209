// Picture assets decoded once into textures of the renderer, kept while drawn, dropped after a while unused.
#pragma once

#include <cstdint>
#include <map>

#include "engine/Asset.h"
#include "engine/Ref.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine::Render {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Drawn {
        SDL_Texture* texture = nullptr;  // null: the asset is no picture the image library reads
        int width = 0;
        int height = 0;
        int64_t lastUsed = 0;
        Ref<Asset> asset;
    };
    // The asset's texture, decoded on first use (the asset's bytes are a PNG file); null when the asset
    // is not a texture or its bytes are not a picture (said once in the log).
    const Drawn* Get(const Asset& asset);
    // Ends a frame: textures unused for a while, or whose asset is gone, are dropped.
    void EndFrame();

    size_t size() const { return _textures.size(); }
    int64_t decoded() const { return _decoded; }  // pictures decoded rather than taken from the cache

    static constexpr int64_t KeepFrames = 120;

private:
    SDL_Renderer* _renderer;
    std::map<int64_t, Drawn> _textures;  // by the asset's instance id, which no other object reuses
    int64_t _frame = 0;
    int64_t _decoded = 0;
};

}  // namespace Engine::Render
