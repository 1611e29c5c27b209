// A button that steps through a set of pictures, one shown at a time, on each click.
#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/Button.h"

namespace Engine::UI {
class Image;
}

class LoopImagedButton : public Engine::UI::Button {
public:
    std::string TypeName() const override { return "LoopImagedButton"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "LoopImagedButton" || Button::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    std::vector<Engine::Ref<Engine::UI::Image>> images;  // missing pictures are skipped

    void Awake() override;  // ResetImage
    void OnPointerClick(Engine::EventSystems::PointerEventData& eventData) override;
    // Every picture hidden but the first; the index back to 0.
    void ResetImage();
    // Only that picture shown; an index outside the pictures resets.
    void ShowIndexImage(int index);
    int index() const { return _index; }

private:
    void Show(int index);
    int _index = 0;
};
