// Scrollbar: a handle that covers `size` of its track and sits at `value` along it; dragging the handle
// sets the value, and a scroll view sets both from its content.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

class Scrollbar : public Selectable,
                  public EventSystems::IInitializePotentialDragHandler,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    std::string TypeName() const override { return "Scrollbar"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Scrollbar" || Selectable::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override {
        Selectable::OnEnable();
        UpdateVisuals();
    }

    // The value as the handle shows it: with numberOfSteps > 1 rounded to the nearest step. A scroll view
    // may set it past 0..1 while its content is pulled past an end; the handle stops at the end.
    float value() const;
    // Sets the value and tells the listeners when the (stepped) value changed; non-finite values are
    // ignored.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // The part of the track the handle covers, 0..1.
    float size() const { return _size; }
    void SetSize(float size);
    // 0 or 1: any value; 2 or more: that many evenly spaced values.
    int numberOfSteps() const { return _numberOfSteps; }
    void SetNumberOfSteps(int steps);
    Direction direction() const { return _direction; }
    void SetDirection(Direction direction);
    RectTransform* handleRect() const { return _handleRect.get(); }
    void SetHandleRect(RectTransform* handle);
    Events::Event<float> onValueChanged;

    // A drag on the handle moves it (while interactable: see Selectable) with the pointer; one that starts on
    // the track beside it centres the handle on the pointer.
    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;
    void OnBeginDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;

    // Anchors the handle to cover `size` of the track at the value.
    void UpdateVisuals();

private:
    void Set(float value, bool notify);
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    bool horizontal() const {
        return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft;
    }
    bool reversed() const {
        return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    }

    Ref<RectTransform> _handleRect;
    Direction _direction = Direction::LeftToRight;
    float _value = 0;
    float _size = 0.2f;
    int _numberOfSteps = 0;
    Vector2 _dragOffset;  // from the handle's centre to the pointer when the drag began
};

}  // namespace Engine::UI
