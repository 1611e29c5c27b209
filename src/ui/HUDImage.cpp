// The images of HUDImage.
#include "ui/HUDImage.h"

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/ui/Widgets.h"

void HUDImage::Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) {
    FloatingStack::Deserialize(fields, context);
    context.Read(fields, "Sprite", spriteName);
}

Engine::UI::Graphic& HUDImage::MakeGraphic(Engine::GameObject& holder) {
    auto& image = holder.AddComponent<Engine::UI::Image>();
    image.sprite = Sprite ? Sprite->name() : spriteName;
    return image;
}
