// Input modules: turn the engine's input into pointer, drag, scroll, selection, submit and cancel events.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/ui/EventData.h"

namespace Engine::EventSystems {

class EventSystem;

// The base of the modules an event system runs; the enabled one on the event system's object is used.
class BaseInputModule : public Component {
public:
    bool IsA(const std::string& typeName) const override {
        return typeName == "BaseInputModule" || Component::IsA(typeName);
    }
    // One frame of input, at the start of the update phase.
    virtual void Process(EventSystem& eventSystem) = 0;
    // The data of the primary pointer (the left mouse button or the first touch); null before any.
    virtual const PointerEventData* primaryPointer() const = 0;
    virtual bool IsPointerOverGameObject(int pointerId) const = 0;

protected:
    // Sends OnPointerExit to the objects the pointer left and OnPointerEnter to those it entered: from the
    // old and the new object up to (not including) their common parent.
    static void HandlePointerExitAndEnter(PointerEventData& data, GameObject* newEnterTarget);
};

// The mouse buttons (the left one also stands for taps of the device events), the scroll wheel, and the
// submit (Return) and cancel (Escape) keys. Per frame and button: the press (OnPointerDown up the parents,
// OnInitializePotentialDrag on the drag handler), enter and exit, the drag (OnBeginDrag once the pointer
// has moved pixelDragThreshold pixels unless the handler turned the threshold off, then OnDrag; a press
// on another object than the dragged one is given OnPointerUp and loses its click), and the release
// (OnPointerUp, then OnPointerClick when released over the pressed object's click handler, else OnDrop
// after a drag; then OnEndDrag). A press and release in one frame (a tap) is a whole click.
class StandaloneInputModule : public BaseInputModule {
public:
    std::string TypeName() const override { return "StandaloneInputModule"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "StandaloneInputModule" || BaseInputModule::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void OnDisable() override;

    void Process(EventSystem& eventSystem) override;
    const PointerEventData* primaryPointer() const override { return _pointers[0].get(); }
    bool IsPointerOverGameObject(int pointerId) const override;
    // The data of a mouse button's pointer (-1 left, -2 right, -3 middle); null before its first frame.
    std::shared_ptr<PointerEventData> GetPointerData(int pointerId) const;
    // The pointer data of the current press: the left button's (this host has no touches).
    std::shared_ptr<PointerEventData> GetMouseButtonDownData() const { return _pointers[0]; }

private:
    void ProcessPress(EventSystem& es, PointerEventData& data, bool pressed, bool released);
    void Press(EventSystem& es, PointerEventData& data);
    void Release(PointerEventData& data);
    void ProcessDrag(EventSystem& es, PointerEventData& data);
    void ProcessScroll(PointerEventData& data);
    void SendSubmitAndCancel(EventSystem& es);
    void ReleaseAll();

    std::array<std::shared_ptr<PointerEventData>, 3> _pointers;  // left, right, middle
    bool _hasLastPosition = false;
    Vector2 _lastPosition;
};

}  // namespace Engine::EventSystems
