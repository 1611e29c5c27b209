// Measuring texts with SDL2_ttf: the size of the wrapped block the renderer would draw.
#include "engine/render/TextMeasure.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/render/FontStyle.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"

namespace Engine::Render {
namespace {

// Checked before an insert, so the map never holds more than 4096 answers: the next new one
// empties it and starts again.
constexpr size_t kMostAnswers = 4096;

}  // namespace

// The libraries member is initialised before the path, so its state can be asked here. An empty
// path makes Font return null without trying to open anything.
FontTextMeasure::FontTextMeasure(std::string fontPath)
    : _fontPath(_libraries.fontsReady() ? std::move(fontPath) : std::string()) {}

FontTextMeasure::~FontTextMeasure() {
    for (auto& [size, font] : _fonts) TTF_CloseFont(font);
}

// Keeps one open font per pixel size and switches its style on demand, so a returned font has the
// asked style only until the next call for the same size.
TTF_Font* FontTextMeasure::Font(int pixelSize, int style) {
    auto it = _fonts.find(pixelSize);
    if (it == _fonts.end()) {
        // After one failed open no further size is tried, but sizes opened earlier are still found
        // above.
        if (_fontFailed || _fontPath.empty()) return nullptr;
        TTF_Font* font = TTF_OpenFontIndex(_fontPath.c_str(), pixelSize, 0);
        if (!font) {
            _fontFailed = true;  // said once
            Debug::LogError("cannot open the interface font " + _fontPath + ": " + TTF_GetError());
            return nullptr;
        }
        it = _fonts.emplace(pixelSize, font).first;
    }
    // Setting a style flushes the glyphs SDL2_ttf has cached for the font, even when nothing
    // changes, so it is set only when it differs.
    if (TTF_GetFontStyle(it->second) != style) TTF_SetFontStyle(it->second, style);
    return it->second;
}

Vector2 FontTextMeasure::Measure(std::string_view text, int fontSize, UI::FontStyle fontStyle,
                                 float wrapWidth) {
    const int pixelSize = std::min(fontSize, kLargestTextPixelSize);
    if (text.empty() || pixelSize < 1) return {0, 0};
    // Rounds to whole pixels: 120.6 becomes 121. Infinite, NaN, zero and negative widths become 0,
    // which breaks at newlines only. The 1e8 cap keeps the rounded value inside an int.
    const int wrap = std::isfinite(wrapWidth) && wrapWidth > 0
                         ? static_cast<int>(std::lround(std::min(wrapWidth, 1e8f)))
                         : 0;
    const int style = TtfStyle(fontStyle);
    auto key = std::make_tuple(std::string(text), pixelSize, style, wrap);
    if (auto it = _answers.find(key); it != _answers.end()) return it->second;
    TTF_Font* font = Font(pixelSize, style);
    // Returns before the insert below, so the zero given for want of a font is not kept as an
    // answer.
    if (!font) return {0, 0};
    // The renderer draws with the wrapped call; its block is measured by making it (in the cheap 8-bit
    // form, which has the same extent).
    Vector2 size{0, 0};
    // Draws from the key's string because SDL2_ttf needs a terminating zero, which a string_view
    // does not promise.
    if (SDL_Surface* block = TTF_RenderUTF8_Solid_Wrapped(
            font, std::get<0>(key).c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap))) {
        size = {static_cast<float>(block->w), static_cast<float>(block->h)};
        SDL_FreeSurface(block);
    }
    if (_answers.size() >= kMostAnswers) _answers.clear();
    // The key is moved only here, after its string has been read for the last time.
    _answers.emplace(std::move(key), size);
    return size;
}

ScopedTextMeasure::ScopedTextMeasure() : ScopedTextMeasure(UIRenderer::DefaultFontPath()) {}

ScopedTextMeasure::ScopedTextMeasure(std::string fontPath) : _measure(std::move(fontPath)) {
    // The callback holds `this`, so the object must stay where it is while installed; copying is
    // deleted for both classes.
    _previous = UI::SetTextMeasure([this](std::string_view text, int size, UI::FontStyle style, float wrap) {
        return _measure.Measure(text, size, style, wrap);
    });
}

ScopedTextMeasure::~ScopedTextMeasure() {
    // Runs before _measure is destroyed, so the callback is replaced while its target still lives.
    // Nested scopes must end in reverse order, as each puts back what it found.
    UI::SetTextMeasure(std::move(_previous));
}

}  // namespace Engine::Render
