// Texts drawn once into textures and kept by text, pixel size, colour and wrap width; the font by size.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/render/PixelImage.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace Engine::Render {

// A text's texture is drawn in white (or the key's colour) and tinted when drawn, so a colour change or a
// fade needs no new texture.
struct TextKey {
    std::string text;
    int pixelSize = 0;
    Color32 colour;
    int wrapWidth = 0;  // pixels; 0 breaks lines only at newlines
    int style = 0;      // TTF_STYLE_* bits (bold, italic)
    int lineAlign = 1;  // 0 left, 1 centre, 2 right: how wrapped lines sit on each other
    bool operator==(const TextKey& o) const = default;
};

// A key looked up without copying its text.
struct TextKeyView {
    std::string_view text;
    int pixelSize = 0;
    Color32 colour{255, 255, 255, 255};
    int wrapWidth = 0;
    int style = 0;
    int lineAlign = 1;
    TextKeyView() = default;
    TextKeyView(std::string_view t, int size, Color32 c, int wrap, int st, int align)
        : text(t), pixelSize(size), colour(c), wrapWidth(wrap), style(st), lineAlign(align) {}
    TextKeyView(const TextKey& k)  // NOLINT: a key reads as its view
        : TextKeyView(k.text, k.pixelSize, k.colour, k.wrapWidth, k.style, k.lineAlign) {}
};

// Keys hash and compare as their views, so a look-up by a view copies no text.
struct TextKeyHash {
    using is_transparent = void;
    size_t operator()(const TextKeyView& k) const {
        const uint64_t packed = (uint64_t{k.colour.r} << 24) | (uint64_t{k.colour.g} << 16) |
                                (uint64_t{k.colour.b} << 8) | k.colour.a;
        uint64_t h = std::hash<std::string_view>()(k.text);
        for (uint64_t v : {static_cast<uint64_t>(static_cast<uint32_t>(k.pixelSize)),
                           static_cast<uint64_t>(static_cast<uint32_t>(k.wrapWidth)), packed,
                           static_cast<uint64_t>(static_cast<uint32_t>(k.style * 4 + k.lineAlign))})
            h = (h ^ v) * 0x100000001B3ull + (h >> 29);
        return static_cast<size_t>(h);
    }
};
struct TextKeyEqual {
    using is_transparent = void;
    bool operator()(const TextKeyView& a, const TextKeyView& b) const {
        return a.pixelSize == b.pixelSize && a.wrapWidth == b.wrapWidth && a.colour == b.colour &&
               a.style == b.style && a.lineAlign == b.lineAlign && a.text == b.text;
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
        // The part of the texture with any alpha (empty when none): a blended copy leaves the pixels under
        // the fully transparent rest as they are, so drawing this part alone gives the same frame.
        SDL_Rect content{0, 0, 0, 0};
        int64_t lastUsed = 0;
    };
    // The text's texture (lines aligned on each other by lineAlign), from the cache or drawn now; null when
    // the text is empty or cannot be drawn (no font).
    const Drawn* Get(const TextKeyView& key);
    // The font at a pixel size in a style (null without a font), for measuring runs of a text.
    TTF_Font* FontFor(int pixelSize, int style);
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
    std::unordered_map<TextKey, Drawn, TextKeyHash, TextKeyEqual> _texts;
    int64_t _frame = 0;
    int64_t _nextSweep = 0;  // the first frame at whose end a kept text can be stale
    int64_t _rendered = 0;
    bool _fontFailed = false;
};

}  // namespace Engine::Render
