// Fitting a grid's cells to its width and a slider's fill to its background.
#include "ui/SizeFitters.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Widgets.h"
#include "ui/ComplexButton.h"

// Holds two independent sizing helpers. The grid fitter finds its grid and rectangle in Start,
// then copies the rectangle's width into the cell size there and whenever the dimensions change.
// The slider helper works once, in Start, taking its two objects by position from the
// ComplexButton beside it; a missing part ends in a warning.
void GridSizeFitter::Start() {
    gridLayoutGroup = gameObject().GetComponent<Engine::UI::GridLayoutGroup>();
    rect = gameObject().rectTransform();
    if (!gridLayoutGroup.get() || !rect.get()) {
        Engine::Debug::LogWarning("GridSizeFitter: \"" + gameObject().name() +
                                  "\" has no GridLayoutGroup or no RectTransform");
        return;
    }
    Fit();
}

void GridSizeFitter::OnRectTransformDimensionsChange() {
    Fit();
}

void GridSizeFitter::Fit() {
    auto* grid = gridLayoutGroup.get();
    auto* own = rect.get();
    // Both references are empty until Start has run, and a dimension change can arrive earlier.
    if (!grid || !own) return;
    const float width = own->rect().width;
    // Written only when the width differs, so repeated calls at the same width leave the grid
    // untouched.
    if (grid->cellSize().x != width) grid->SetCellSize({width, grid->cellSize().y});
}

void SliderSize::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    context.Read(fields, "size", size);
}

void SliderSize::Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const {
    context.Write(fields, "size", size);
}

void SliderSize::Start() {
    if (!size) return;
    const std::string who = "SliderSize on \"" + gameObject().name() + "\": ";
    auto* button = gameObject().GetComponent<ComplexButton>();
    if (!button) {
        Engine::Debug::LogWarning(who + "no ComplexButton on the object");
        return;
    }
    // Checked before objs[0] and objs[1] are indexed below; an entry that exists may still be
    // empty, which is tested separately.
    if (button->objs.size() < 2) {
        Engine::Debug::LogWarning(who + "the ComplexButton has fewer than two objs");
        return;
    }
    Engine::GameObject* model = button->objs[0].get();
    Engine::GameObject* sized = button->objs[1].get();
    Engine::RectTransform* modelRect = model ? model->rectTransform() : nullptr;
    Engine::RectTransform* sizedRect = sized ? sized->rectTransform() : nullptr;
    if (!modelRect || !sizedRect) {
        Engine::Debug::LogWarning(who + "objs[0] or objs[1] is missing or has no RectTransform");
        return;
    }
    // Copied before anything is resized, so both calls below use the original measurements even if
    // objs[0] is laid out relative to objs[1].
    const Engine::Rect from = modelRect->rect();
    // One call per axis: Left fixes the horizontal place and the width, Bottom the vertical place
    // and the height. A 200 by 20 model gives a 200 by 20 rectangle in the parent's lower left
    // corner.
    sizedRect->SetInsetAndSizeFromParentEdge(Engine::RectTransform::Edge::Left, 0, from.width);
    sizedRect->SetInsetAndSizeFromParentEdge(Engine::RectTransform::Edge::Bottom, 0, from.height);
    // The new size is already applied here, so a missing Image costs only the hiding.
    if (auto* image = sized->GetComponent<Engine::UI::Image>())
        image->cull = true;
    else
        Engine::Debug::LogWarning(who + "objs[1] has no Image to stop drawing");
}
