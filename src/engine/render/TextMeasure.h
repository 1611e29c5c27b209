// Texts measured for layouts with the interface font, as the renderer breaks and draws them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/Math.h"
#include "engine/render/SdlLibraries.h"
#include "engine/ui/TextAnchor.h"

typedef struct _TTF_Font TTF_Font;

namespace Engine::Render {

// One canvas unit is one pixel here: a layout measures at the canvas's own scale, and the renderer draws
// the same words at the screen's (sizes then differ only by the font's own hinting).
class FontTextMeasure {
public:
    explicit FontTextMeasure(std::string fontPath);
    ~FontTextMeasure();
    FontTextMeasure(const FontTextMeasure&) = delete;
    FontTextMeasure& operator=(const FontTextMeasure&) = delete;

    // The block's size: its widest line and its lines' height, broken to fit `wrapWidth` (0 or less: at
    // newlines only); zero for an empty text, a size below one pixel or without a font.
    Vector2 Measure(std::string_view text, int fontSize, UI::FontStyle style, float wrapWidth);

private:
    TTF_Font* Font(int pixelSize, int style);

    SdlLibraries _libraries;  // first member: outlives the fonts
    std::string _fontPath;
    std::map<int, TTF_Font*> _fonts;
    bool _fontFailed = false;
    // Answers kept by text, size, style and wrap width; dropped all at once when many pile up.
    std::map<std::tuple<std::string, int, int, int>, Vector2> _answers;
};

// Sets a font measure as the engine's text measure (UI::SetTextMeasure) while it lives; the one it
// replaced comes back afterwards.
class ScopedTextMeasure {
public:
    ScopedTextMeasure();  // the interface font (UIRenderer::DefaultFontPath)
    explicit ScopedTextMeasure(std::string fontPath);
    ~ScopedTextMeasure();
    ScopedTextMeasure(const ScopedTextMeasure&) = delete;
    ScopedTextMeasure& operator=(const ScopedTextMeasure&) = delete;
    FontTextMeasure& measure() { return _measure; }

private:
    FontTextMeasure _measure;
    std::function<Vector2(std::string_view, int, UI::FontStyle, float)> _previous;
};

}  // namespace Engine::Render
