// Text textures through SDL2_ttf: drawn on first use, kept while used, dropped after a while unused.
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/Debug.h"

namespace Engine::Render {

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
    Drawn drawn{texture, surface->w, surface->h, _frame};
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, key.colour.a);
    ++_rendered;
    TextKey stored{text, key.pixelSize, key.colour, key.wrapWidth, key.style, key.lineAlign};
    return &_texts.emplace(std::move(stored), drawn).first->second;
}

void TextCache::EndFrame() {
    for (auto it = _texts.begin(); it != _texts.end();) {
        if (_frame - it->second.lastUsed >= KeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            it = _texts.erase(it);
        } else {
            ++it;
        }
    }
    ++_frame;
}

}  // namespace Engine::Render
