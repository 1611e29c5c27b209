// What the renderer and the text measure share about fonts: the font library's style flags for an interface
// text's style, and the largest pixel size a text is drawn at.
#pragma once

#include <SDL_ttf.h>

#include "engine/ui/TextAnchor.h"

namespace Engine::Render {

// Glyphs past this size are drawn at it: the font library would make pictures larger than any screen.
constexpr int kLargestTextPixelSize = 1024;

inline int TtfStyle(UI::FontStyle style) {
    switch (style) {
        case UI::FontStyle::Bold:
            return TTF_STYLE_BOLD;
        case UI::FontStyle::Italic:
            return TTF_STYLE_ITALIC;
        case UI::FontStyle::BoldAndItalic:
            return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
        default:
            return TTF_STYLE_NORMAL;
    }
}

}  // namespace Engine::Render
