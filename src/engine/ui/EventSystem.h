// The event system: turns the primary pointer's presses into pointer events on the topmost raycast target.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/EventData.h"

namespace Engine::EventSystems {

// One per scene (the last one enabled is `current`, and only it reads the input). Each frame, in its
// Update, a press of the primary button (mouse button 0, or a device tap) is raycast through every
// GraphicRaycaster of the drawn canvases: the nearest object from the topmost hit upwards that handles
// pointer-down receives OnPointerDown; on release, the pressed object receives OnPointerUp, and
// OnPointerClick too when the release is over the same click handler. A press and release within one
// frame (a tap) is a whole click. Needs no renderer: the geometry is the renderer's, computed apart.
class EventSystem : public Component {
public:
    std::string TypeName() const override { return "EventSystem"; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static EventSystem* current();

    // Every hit at eventData.position over all drawn canvases with an enabled GraphicRaycaster, topmost
    // first: higher canvas in the draw order first, then later drawn within a canvas.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    const PointerEventData& pointer() const { return _pointer; }
    GameObject* currentSelectedGameObject() const { return _selected.get(); }

private:
    void Press(Vector2 position);
    void Release(Vector2 position);
    RaycastResult TopmostAt(Vector2 position);

    PointerEventData _pointer;
    Ref<GameObject> _selected;
};

}  // namespace Engine::EventSystems
