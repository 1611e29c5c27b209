// One entry of a scrolling list: a button with its pictures and count, and one click callback.
#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace Engine::UI {
class Button;
class Image;
class Text;
}  // namespace Engine::UI

class ScrollRectItem : public Engine::Component {
public:
    using VoidDelegate = std::function<void()>;

    std::string TypeName() const override { return "ScrollRectItem"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    Engine::Ref<Engine::UI::Button> itemBtn;
    Engine::Ref<Engine::UI::Image> imgIconBack;
    Engine::Ref<Engine::UI::Image> imgFrame;
    Engine::Ref<Engine::UI::Image> imgIcon;
    Engine::Ref<Engine::UI::Text> labelNum;
    Engine::Ref<Engine::UI::Image> imgSelected;
    VoidDelegate onItemClick = [] {};  // does nothing until a script registers its own

    void RegOnClick(VoidDelegate callback) { onItemClick = std::move(callback); }
    // Subscribes to itemBtn's clicks for good; without itemBtn, one error line.
    void Start() override;
    // A click: the callback, or the error "onItemClick is empty delegate" when a script cleared it.
    void OnItemClick();
};
