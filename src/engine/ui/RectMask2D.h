// RectMask2D: the graphics below its object are drawn only inside its rectangle, and the pointer reaches
// them only there.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/ui/RaycastFilter.h"

namespace Engine::UI {

// The clip is the rectangle's box on the screen (for a turned rectangle, the box around its corners);
// nested masks clip to the overlap of theirs. The mask's own object is clipped too. As a touch filter
// (asked for its object and everything below it) it accepts only points on the pixels it lets be drawn.
class RectMask2D : public Component, public ICanvasRaycastFilter {
public:
    std::string TypeName() const override { return "RectMask2D"; }
    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;
};

}  // namespace Engine::UI
