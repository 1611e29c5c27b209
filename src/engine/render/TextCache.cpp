// Text textures through SDL2_ttf: drawn on first use, kept while used, dropped after a while unused.
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/Debug.h"

namespace Engine::Render {
namespace {

// The smallest box holding every pixel of the surface that is not fully transparent (all of it when the
// surface has no alpha channel of 32-bit pixels to read).
SDL_Rect ContentBox(SDL_Surface* surface) {
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    const Uint32 alphaMask = surface->format->Amask;
    if (surface->format->BytesPerPixel != 4 || alphaMask == 0) return whole;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return whole;
    int left = surface->w, right = -1, top = surface->h, bottom = -1;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                          static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & alphaMask) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (right < 0) return {0, 0, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : _renderer(renderer), _fontPath(std::move(fontPath)) {}

TextCache::~TextCache() {
    for (auto& [key, drawn] : _texts) SDL_DestroyTexture(drawn.texture);
    for (auto& [size, font] : _fonts) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(int pixelSize) {
    if (auto it = _fonts.find(pixelSize); it != _fonts.end()) return it->second;
    if (_fontFailed) return nullptr;
    // Face 0 of the collection is the proportional one; at 72 dpi a point is a pixel.
    TTF_Font* font = TTF_OpenFontIndex(_fontPath.c_str(), pixelSize, 0);
    if (!font) {
        _fontFailed = true;  // said once, not every frame
        Debug::LogError("cannot open the interface font " + _fontPath + ": " + TTF_GetError());
        return nullptr;
    }
    _fonts.emplace(pixelSize, font);
    return font;
}

TTF_Font* TextCache::FontFor(int pixelSize, int style) {
    TTF_Font* font = Font(pixelSize);
    if (font && TTF_GetFontStyle(font) != style) TTF_SetFontStyle(font, style);
    return font;
}

const TextCache::Drawn* TextCache::Get(const TextKeyView& key) {
    if (key.text.empty() || key.pixelSize <= 0) return nullptr;
    if (auto it = _texts.find(key); it != _texts.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    TTF_Font* font = FontFor(key.pixelSize, key.style);
    if (!font) return nullptr;
    static constexpr int kAlign[] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER,
                                     TTF_WRAPPED_ALIGN_RIGHT};
    TTF_SetFontWrappedAlign(font, kAlign[std::clamp(key.lineAlign, 0, 2)]);
    SDL_Color fg{key.colour.r, key.colour.g, key.colour.b, 255};
    const std::string text(key.text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), fg,
                                                          static_cast<Uint32>(std::max(key.wrapWidth, 0)));
    if (!surface) return nullptr;  // e.g. nothing but newlines
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    Drawn drawn{texture, surface->w, surface->h, ContentBox(surface), _frame};
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, key.colour.a);
    ++_rendered;
    TextKey stored{text, key.pixelSize, key.colour, key.wrapWidth, key.style, key.lineAlign};
    return &_texts.emplace(std::move(stored), drawn).first->second;
}

// A text goes stale KeepFrames after its last use, so no text can be dropped before the earliest last use
// of those kept plus KeepFrames: until that frame the sweep has nothing to find and is skipped.
void TextCache::EndFrame() {
    if (_frame >= _nextSweep) {
        int64_t earliest = _frame;
        for (auto it = _texts.begin(); it != _texts.end();) {
            if (_frame - it->second.lastUsed >= KeepFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = _texts.erase(it);
            } else {
                earliest = std::min(earliest, it->second.lastUsed);
                ++it;
            }
        }
        _nextSweep = earliest + KeepFrames;
    }
    ++_frame;
}

}  // namespace Engine::Render
