// UIVertex: one vertex of an interface mesh (where it is, its colour, its picture coordinate).
#pragma once

#include "engine/Math.h"

namespace Engine::UI {

// The colour is the engine's float colour: 8-bit colours exist only inside the renderer, which draws from
// graphics' state, so a mesh keeps the colour as graphics and effects give it.
struct UIVertex {
    Vector3 position{0, 0, 0};  // canvas units in the graphic's own space
    Color color{1, 1, 1, 1};
    Vector2 uv0{0, 0};
    bool operator==(const UIVertex&) const = default;
};

}  // namespace Engine::UI
