// Interface primitives the shell's screens use: canvas, canvas scaler, text, image, raw image, slider. State
// only; a renderer draws it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace Engine::UI {

class Canvas : public Component {
public:
    std::string TypeName() const override { return "Canvas"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    int sortingOrder = 0;
};

class CanvasScaler : public Component {
public:
    std::string TypeName() const override { return "CanvasScaler"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0;
};

class Graphic : public Component {
public:
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    Color color;
    bool raycastTarget = true;
};

class Text : public Graphic {
public:
    std::string TypeName() const override { return "Text"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    std::string text;
    int fontSize = 14;
};

class Image : public Graphic {
public:
    std::string TypeName() const override { return "Image"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    std::string sprite;  // asset name of the picture shown
    float fillAmount = 1;
};

// A texture (a picture asset of a bundle) stretched over the rectangle and tinted by the colour. Without a
// texture nothing is drawn, so what lies behind shows; it is still a raycast target.
class RawImage : public Graphic {
public:
    std::string TypeName() const override { return "RawImage"; }
    Ref<Asset> texture;  // owned by its bundle; reads as null once the bundle has released it
};

class Slider : public Component {
public:
    std::string TypeName() const override { return "Slider"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;

    float minValue = 0;
    float maxValue = 1;
    float value() const { return _value; }
    // Clamps to [minValue, maxValue], lays out the fill and tells the listeners when the value changed.
    void SetValue(float v);
    float normalizedValue() const;
    Events::Event<float> onValueChanged;
    // The fill's rectangle: SetValue stretches it from the left edge to the value (anchors 0..value
    // across, 0..1 up), so a bar drawn with images shows the value.
    Ref<RectTransform> fillRect;
    void UpdateVisuals();

private:
    float _value = 0;
};

// Registers the primitives with the component registry so scene files can name them.
void RegisterWidgetComponents();

}  // namespace Engine::UI
