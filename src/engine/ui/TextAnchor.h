// How a text sits in its rectangle (TextAnchor) and its face (FontStyle), with their scene names.
#pragma once

#include "engine/ui/SceneEnums.h"

namespace Engine {

// Where the text block sits in its rectangle; lines are also aligned left, centred or right.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// 0 left (or upper), 1 centre (or middle), 2 right (or lower).
inline int HorizontalPlace(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
inline int VerticalPlace(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

inline const UI::EnumNames<TextAnchor>& TextAnchorNames() {
    static const UI::EnumNames<TextAnchor> names{
        {"UpperLeft", TextAnchor::UpperLeft},     {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},   {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},     {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    return names;
}

inline const UI::EnumNames<FontStyle>& FontStyleNames() {
    static const UI::EnumNames<FontStyle> names{{"Normal", FontStyle::Normal},
                                                {"Bold", FontStyle::Bold},
                                                {"Italic", FontStyle::Italic},
                                                {"BoldAndItalic", FontStyle::BoldAndItalic}};
    return names;
}

}  // namespace Engine
