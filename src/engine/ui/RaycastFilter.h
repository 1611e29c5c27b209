// A touch filter: a component on a graphic or one of its parents that decides, per screen point, whether
// the pointer hits that graphic there.
#pragma once

#include "engine/Math.h"

namespace Engine {
class Camera;
}

namespace Engine::UI {

class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    // `screenPoint` in pixels from the bottom left; `eventCamera` is the canvas's camera, null for an
    // overlay canvas. False lets the pointer through to what lies below.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

}  // namespace Engine::UI
