// Floating HUD images: each Add shows the picture, which pops in, stays, then drifts and fades away.
#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "ui/FloatingStack.h"

class HUDImage : public UI::FloatingStack {
public:
    std::string TypeName() const override { return "HUDImage"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    // The picture of each new image; reused images keep the one they were made with.
    Engine::Ref<Engine::Sprite> Sprite;
    std::string spriteName;  // the asset name a scene document gives, when no sprite object is set

    void Add(Engine::Color c, float stayDuration) { AddEntry(c, stayDuration); }

protected:
    Engine::UI::Graphic& MakeGraphic(Engine::GameObject& holder) override;
};
