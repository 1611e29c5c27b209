// Floating HUD texts: HUDImage's behaviour with a label showing what Add was given.
#pragma once

#include <string>

#include "ui/FloatingStack.h"

class HUDText : public UI::FloatingStack {
public:
    std::string TypeName() const override { return "HUDText"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    int FontSize = 14;
    std::string Font;   // a font name; the host draws every label with its one CJK font
    int Alignment = 4;  // a text anchor (0 upper left .. 8 lower right; 4 middle centre)
    int FontStyle = 0;  // 0 normal, 1 bold, 2 italic, 3 bold and italic

    void Add(const std::string& text, Engine::Color c, float stayDuration);

protected:
    Engine::UI::Graphic& MakeGraphic(Engine::GameObject& holder) override;
};
