// A slider: a value between a minimum and a maximum, set by code or by pressing and dragging along it, shown
// by its fill and handle rectangles.
#pragma once

#include <string>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"

namespace Engine::UI {

class Slider : public Selectable,
               public EventSystems::IInitializePotentialDragHandler,
               public EventSystems::IDragHandler {
public:
    using SliderEvent = Events::Event<float>;
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    std::string TypeName() const override { return "Slider"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "Slider" || Selectable::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;  // values are rounded to whole numbers
    Direction direction = Direction::LeftToRight;
    float value() const { return _value; }
    // Clamps to [minValue, maxValue] (rounded with wholeNumbers), lays out the fill and handle, and tells
    // the listeners when the value changed. A value that is not finite is ignored.
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    // The value's place between minValue and maxValue, 0 to 1 (0 when they are equal).
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);
    SliderEvent onValueChanged;
    // The fill's rectangle: stretched from the start edge to the value (anchors 0..value across for
    // LeftToRight, 0..1 the other way), so a bar drawn with images shows the value.
    Ref<RectTransform> fillRect;
    // The handle's rectangle: its anchors sit at the value. Its parent (the handle area) is where the
    // pointer sets the value; without a handle, the slider's own rectangle is.
    Ref<RectTransform> handleRect;
    void UpdateVisuals();

    void OnPointerDown(EventSystems::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(EventSystems::PointerEventData& eventData) override;
    void OnDrag(EventSystems::PointerEventData& eventData) override;

private:
    bool MayDrag(const EventSystems::PointerEventData& eventData) const;
    // Sets the value from the pointer's place along the click rectangle.
    void UpdateDrag(const EventSystems::PointerEventData& eventData);
    bool horizontal() const {
        return direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    }
    bool reversed() const {
        return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    }
    void Set(float v, bool notify);

    float _value = 0;
    float _offset = 0;  // the press's distance from the handle's centre, kept while dragging the handle
};

}  // namespace Engine::UI
