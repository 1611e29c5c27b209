// The images of HUDImage.
#include "ui/HUDImage.h"

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/Widgets.h"

// Loads and saves the sprite in two forms, a name and an asset reference, after the settings
// shared with FloatingStack, and supplies the Image component for each new entry.
void HUDImage::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    FloatingStack::Deserialize(fields, context);
    context.Read(fields, "Sprite", spriteName);
    context.ReadAsset(fields, "spriteObject", Sprite);  // a copy's sprite that code set
}
void HUDImage::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    FloatingStack::Serialize(f, ctx);
    ctx.Write(f, "Sprite", spriteName);
    ctx.WriteAsset(f, "spriteObject", Sprite);
}

Engine::UI::Graphic& HUDImage::MakeGraphic(Engine::GameObject& holder) {
    auto& image = holder.AddComponent<Engine::UI::Image>();
    // A sprite set by code wins over the name read from the scene.
    image.sprite = Sprite ? Sprite->name() : spriteName;
    return image;
}
