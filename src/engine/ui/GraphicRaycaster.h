// The raycaster of one canvas: which of its graphics lie under a screen point, in draw order.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/EventData.h"

namespace Engine::UI {

// Sits on a root object with a Canvas. A graphic is hit when it is drawn (active object, enabled
// component, on a drawn canvas), has raycastTarget set and covers the point's pixel; a transparent one
// counts too. A raycaster elsewhere than on a drawn root canvas finds nothing.
class GraphicRaycaster : public Component {
public:
    std::string TypeName() const override { return "GraphicRaycaster"; }

    // Appends the hits at eventData.position, in draw order (the last one is the topmost); `canvasRank` is
    // stored in each hit for sorting across canvases.
    void Raycast(const EventSystems::PointerEventData& eventData,
                 std::vector<EventSystems::RaycastResult>& results, int canvasRank = 0) const;
};

}  // namespace Engine::UI
