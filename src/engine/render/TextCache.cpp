// Text textures through SDL2_ttf: drawn on first use, kept while used, dropped after a while unused.
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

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
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    _fonts.emplace(pixelSize, font);
    return font;
}

const TextCache::Drawn* TextCache::Get(const TextKey& key) {
    if (key.text.empty() || key.pixelSize <= 0) return nullptr;
    if (auto it = _texts.find(key); it != _texts.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    TTF_Font* font = Font(key.pixelSize);
    if (!font) return nullptr;
    SDL_Color fg{key.colour.r, key.colour.g, key.colour.b, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), fg,
                                                          static_cast<Uint32>(std::max(key.wrapWidth, 0)));
    if (!surface) return nullptr;  // e.g. nothing but newlines
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    Drawn drawn{texture, surface->w, surface->h, _frame};
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(texture, key.colour.a);
    ++_rendered;
    return &_texts.emplace(key, drawn).first->second;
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
