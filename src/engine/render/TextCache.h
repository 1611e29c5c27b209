// Texts drawn once into textures and kept by text, pixel size, colour and wrap width; the font by size.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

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

struct TextKeyOrder {
    using is_transparent = void;
    static auto Tie(const TextKeyView& k) {
        uint32_t packed = (uint32_t{k.colour.r} << 24) | (uint32_t{k.colour.g} << 16) |
                          (uint32_t{k.colour.b} << 8) | k.colour.a;
        return std::make_tuple(k.pixelSize, k.wrapWidth, packed, k.style * 4 + k.lineAlign, k.text);
    }
    bool operator()(const TextKeyView& a, const TextKeyView& b) const { return Tie(a) < Tie(b); }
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
    std::map<TextKey, Drawn, TextKeyOrder> _texts;
    int64_t _frame = 0;
    int64_t _rendered = 0;
    bool _fontFailed = false;
};

}  // namespace Engine::Render
