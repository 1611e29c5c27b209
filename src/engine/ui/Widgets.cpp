// Field reading and value rules of the interface primitives.
#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/SceneLoadContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"

namespace Engine::UI {

void Canvas::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "sortingOrder", sortingOrder);
}

void CanvasScaler::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "referenceResolution", referenceResolution);
    ctx.Read(f, "matchWidthOrHeight", matchWidthOrHeight);
}

void Graphic::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "color", color);
    ctx.Read(f, "raycastTarget", raycastTarget);
}

void Text::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Graphic::Deserialize(f, ctx);
    ctx.Read(f, "text", text);
    ctx.Read(f, "fontSize", fontSize);
}

void Image::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Graphic::Deserialize(f, ctx);
    ctx.Read(f, "sprite", sprite);
    ctx.Read(f, "fillAmount", fillAmount);
}

void Slider::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.ReadComponent(f, "fillRect", fillRect);
    ctx.Read(f, "minValue", minValue);
    ctx.Read(f, "maxValue", maxValue);
    float v = _value;
    if (ctx.Read(f, "value", v)) SetValue(v);
    UpdateVisuals();
}

void Slider::SetValue(float v) {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    bool changed = v != _value;
    _value = v;
    UpdateVisuals();  // also when unchanged: the range may have changed since
    if (!changed) return;
    onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
    RectTransform* fill = fillRect.get();
    if (!fill) return;
    fill->anchorMin = {0, 0};
    fill->anchorMax = {std::clamp(normalizedValue(), 0.0f, 1.0f), 1};
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0 : (_value - minValue) / (maxValue - minValue);
}

void RegisterWidgetComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::Register<EventSystems::EventSystem>("EventSystem");
}

}  // namespace Engine::UI
