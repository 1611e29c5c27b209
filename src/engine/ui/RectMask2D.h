// RectMask2D: the graphics below its object are drawn only inside its rectangle, and the pointer reaches
// them only there.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RaycastFilter.h"

namespace Engine::UI {

// The clip is the rectangle's box on the screen (for a turned rectangle, the box around its corners);
// nested masks clip to the overlap of theirs. The mask's own object is clipped too. With softness the alpha
// of what it clips falls off towards the clip's edges: none at an edge, full `softness` canvas units in
// (x at the left and right, y at the top and bottom; the innermost mask's softness counts). As a touch
// filter (asked for its object and everything below it) it accepts only points on the pixels it lets be
// drawn, faded or not.
class RectMask2D : public Component, public ICanvasRaycastFilter {
public:
    std::string TypeName() const override { return "RectMask2D"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;

    Vector2 softness{0, 0};  // canvas units; 0 (or less) on an axis: hard edges there
};

}  // namespace Engine::UI
