// The event system: the one enabled instance hands the frame's input to its input module, keeps the
// selected object, and raycasts through every canvas raycaster.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ui/EventData.h"

namespace Engine::EventSystems {

class BaseInputModule;

// The first one enabled that is still enabled is `current` (SetCurrent puts another first), and only it
// reads the input: at the start of each frame's update
// phase, before every Update, it runs the enabled input module on its object (a StandaloneInputModule).
// Without an event system, or without a module, no widget hears the pointer.
class EventSystem : public Component {
public:
    std::string TypeName() const override { return "EventSystem"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override;
    void OnDisable() override;
    void EarlyUpdate() override;

    static EventSystem* current();
    // Makes an enabled event system the current one (null: leaves the list as it is).
    static void SetCurrent(EventSystem* eventSystem);

    // Pixels a pressed pointer must move before a drag begins.
    int pixelDragThreshold = 10;
    // Whether the submit and cancel keys reach the selected object.
    bool sendNavigationEvents = true;
    Ref<GameObject> firstSelectedGameObject;

    // Every hit at eventData.position over all drawn canvases with an enabled GraphicRaycaster, topmost
    // first: higher canvas in the screen's order first, then later drawn within a canvas.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // Whether the primary pointer is over an object of the interface (pointerId -1: the left button).
    bool IsPointerOverGameObject(int pointerId = -1) const;

    GameObject* currentSelectedGameObject() const { return _selected.get(); }
    // Deselects the old object (OnDeselect) and selects the new one (OnSelect); a call made from one of
    // those handlers is ignored.
    void SetSelectedGameObject(GameObject* selected, BaseEventData* eventData = nullptr);
    bool alreadySelecting() const { return _selecting; }

    BaseInputModule* currentInputModule() const;
    // The pointer data of the primary pointer as the module last left it (null without a module).
    const PointerEventData* pointer() const;

private:
    Ref<GameObject> _selected;
    bool _selecting = false;
    bool _firstSelectionDone = false;
};

}  // namespace Engine::EventSystems
