// Texts drawn once into textures and kept by text, pixel size, colour and wrap width; the font by size.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/render/PixelImage.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace Engine::Render {

struct TextKey {
    std::string text;
    int pixelSize = 0;
    Color32 colour;
    int wrapWidth = 0;  // pixels; 0 breaks lines only at newlines
    bool operator<(const TextKey& o) const { return Order() < o.Order(); }
    bool operator==(const TextKey& o) const = default;

private:
    std::tuple<const std::string&, int, int, uint32_t> Order() const {
        uint32_t packed =
            (uint32_t{colour.r} << 24) | (uint32_t{colour.g} << 16) | (uint32_t{colour.b} << 8) | colour.a;
        return {text, pixelSize, wrapWidth, packed};
    }
};

class TextCache {
public:
    // Textures are made for `renderer`; the font file is opened once per pixel size when first needed.
    TextCache(SDL_Renderer* renderer, std::string fontPath);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Drawn {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        int64_t lastUsed = 0;
    };
    // The text's texture (lines centred on each other), from the cache or drawn now; null when the text is
    // empty or cannot be drawn (no font).
    const Drawn* Get(const TextKey& key);
    // Ends a frame: textures unused for a while are dropped, so changing texts do not pile up.
    void EndFrame();

    size_t size() const { return _texts.size(); }
    int64_t rendered() const { return _rendered; }  // texts drawn rather than taken from the cache

    static constexpr int64_t KeepFrames = 120;

private:
    TTF_Font* Font(int pixelSize);

    SDL_Renderer* _renderer;
    std::string _fontPath;
    std::map<int, TTF_Font*> _fonts;
    std::map<TextKey, Drawn> _texts;
    int64_t _frame = 0;
    int64_t _rendered = 0;
    bool _fontFailed = false;
};

}  // namespace Engine::Render
