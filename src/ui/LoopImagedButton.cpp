// Stepping the pictures.
#include "ui/LoopImagedButton.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/Widgets.h"

// Shows one of the button's pictures at a time by enabling it and disabling the others. Every
// change goes through Show, which also records the index that the next click starts from; that
// index isn't saved, so Awake starts a loaded button at its first picture.
void LoopImagedButton::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    Button::Deserialize(fields, context);
    context.ReadList(fields, "images", images, "LoopImagedButton on \"" + name() + "\"");
}
void LoopImagedButton::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    Button::Serialize(f, ctx);
    ctx.WriteList(f, "images", images);
}

void LoopImagedButton::Awake() {
    ResetImage();
}

void LoopImagedButton::Show(int index) {
    // A missing picture keeps its number, so stepping onto it shows none.
    for (size_t i = 0; i < images.size(); ++i)
        if (auto* image = images[i].get()) image->SetEnabled(static_cast<int>(i) == index);
    _index = index;
}

void LoopImagedButton::ResetImage() {
    Show(0);
}

void LoopImagedButton::ShowIndexImage(int index) {
    if (index < 0 || index >= static_cast<int>(images.size()))
        ResetImage();
    else
        Show(index);
}

void LoopImagedButton::OnPointerClick(Engine::EventSystems::PointerEventData& eventData) {
    Button::OnPointerClick(eventData);
    // Also keeps the remainder below from dividing by zero. With three pictures, index 2 goes to 3
    // % 3 = 0.
    if (images.size() < 2) return;
    Show((_index + 1) % static_cast<int>(images.size()));
}
