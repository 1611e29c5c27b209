// How a text sits in its rectangle (a TextAnchor: the block and its lines) and its face (FontStyle), with
// their scene names.
#pragma once

#include "engine/ui/LayoutInterfaces.h"  // TextAnchor
#include "engine/ui/SceneEnums.h"

namespace Engine::UI {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// 0 left (or upper), 1 centre (or middle), 2 right (or lower).
inline int HorizontalPlace(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
inline int VerticalPlace(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

inline const EnumNames<TextAnchor>& TextAnchorNames() {
    static const EnumNames<TextAnchor> names{
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight}};
    return names;
}

inline const EnumNames<FontStyle>& FontStyleNames() {
    static const EnumNames<FontStyle> names{{"Normal", FontStyle::Normal},
                                            {"Bold", FontStyle::Bold},
                                            {"Italic", FontStyle::Italic},
                                            {"BoldAndItalic", FontStyle::BoldAndItalic}};
    return names;
}

}  // namespace Engine::UI
