// The raycaster of one canvas: which of its graphics lie under a screen point, in draw order.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/EventData.h"

namespace Engine {
class Camera;
}

namespace Engine::UI {

// Sits on a root object with a Canvas. A graphic is hit when it is drawn (active object, enabled
// component, not culled, on a drawn canvas), has raycastTarget set (whatever its alpha) and covers the
// point's pixel, and every enabled touch filter (ICanvasRaycastFilter) on it and its parents accepts the
// point: a CanvasGroup with blocksRaycasts false lets it through, and a group with ignoreParentGroups ends
// the groups' say (filters of other kinds above it still count). A raycaster elsewhere than on a drawn root
// canvas finds nothing.
class GraphicRaycaster : public Component {
public:
    std::string TypeName() const override { return "GraphicRaycaster"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "GraphicRaycaster" || typeName == "BaseRaycaster" || Component::IsA(typeName);
    }

    // Appends the hits at eventData.position, in draw order (the last one is the topmost); `canvasRank` is
    // stored in each hit for sorting across canvases.
    void Raycast(const EventSystems::PointerEventData& eventData,
                 std::vector<EventSystems::RaycastResult>& results, int canvasRank = 0) const;
    // The camera its canvas is seen through; null for an overlay canvas.
    const Camera* eventCamera() const;
};

// Whether the touch filters of `object` and its parents let a point at `screenPoint` hit it.
bool PassesRaycastFilters(const GameObject& object, Vector2 screenPoint, const Camera* eventCamera);

}  // namespace Engine::UI
