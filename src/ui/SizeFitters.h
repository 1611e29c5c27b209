// Size helpers: a grid whose cells span its rectangle's width, and a slider fill sized to its background.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

namespace Engine::UI {
class GridLayoutGroup;
}

// Keeps the cell width of the grid on its object equal to its rectangle's width (the height stays).
class GridSizeFitter : public Engine::Component {
public:
    std::string TypeName() const override { return "GridSizeFitter"; }
    Engine::Ref<Engine::UI::GridLayoutGroup> gridLayoutGroup;
    Engine::Ref<Engine::RectTransform> rect;
    // Finds both on its own object (a warning when one is missing) and fits the cells once.
    void Start() override;
    // Fits again; before Start, or while one of the two is missing, nothing happens.
    void OnRectTransformDimensionsChange() override;

private:
    void Fit();
};

// With `size` set, before the first frame: on the ComplexButton of its object, gives objs[1] the width and
// height of objs[0], placed against its parent's left and bottom edges, and stops drawing objs[1]'s image.
class SliderSize : public Engine::Component {
public:
    std::string TypeName() const override { return "SliderSize"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;
    bool size = false;
    void Start() override;
};
