// A compound button: a toggle, a slider and four buttons gathered on one object, with one script callback
// per control, subscribed while the component is enabled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace Engine::UI {
class Button;
class Image;
class Slider;
class Text;
class Toggle;
}  // namespace Engine::UI

class RedDot;

class ComplexButton : public Engine::Component {
public:
    using VoidDelegate = std::function<void()>;

    std::string TypeName() const override { return "ComplexButton"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    Engine::Ref<Engine::UI::Toggle> mainTgl;
    Engine::Ref<Engine::UI::Slider> mainSlider;
    Engine::Ref<Engine::UI::Button> lockBtn;
    Engine::Ref<Engine::UI::Button> normalBtn;
    Engine::Ref<Engine::UI::Button> foreBtn;
    Engine::Ref<Engine::UI::Button> overlayBtn;
    Engine::Ref<RedDot> redDot;
    std::vector<Engine::Ref<Engine::UI::Text>> labels;
    std::vector<Engine::Ref<Engine::UI::Image>> imgs;
    std::vector<Engine::Ref<Engine::GameObject>> objs;

    // Each does nothing until a script registers its own; an empty one (a script cleared it) turns clicks
    // into the error line "<field> is empty delegate" and value changes into nothing.
    VoidDelegate onLockBtnClick = [] {};
    VoidDelegate onNormalBtnClick = [] {};
    VoidDelegate onForeBtnClick = [] {};
    VoidDelegate onOverlayBtnClick = [] {};
    std::function<void(bool)> onMainTglValueChanged = [](bool) {};
    std::function<void(float)> onMainSliderValueChanged = [](float) {};

    void RegOnMainTglValueChanged(std::function<void(bool)> cb) { onMainTglValueChanged = std::move(cb); }
    void RegOnMainSliderValueChanged(std::function<void(float)> cb) {
        onMainSliderValueChanged = std::move(cb);
    }
    void RegOnLockBtnClick(VoidDelegate cb) { onLockBtnClick = std::move(cb); }
    void RegOnNormalBtnClick(VoidDelegate cb) { onNormalBtnClick = std::move(cb); }
    void RegOnForeBtnClick(VoidDelegate cb) { onForeBtnClick = std::move(cb); }
    void RegOnOverlayBtnClick(VoidDelegate cb) { onOverlayBtnClick = std::move(cb); }

    // Subscribes to the present controls (toggle, slider, then the four buttons); called again while
    // subscribed, it subscribes them a second time.
    void OnEnable() override;
    // Removes every subscription this component made.
    void OnDisable() override;

private:
    void Clicked(const VoidDelegate& callback, const char* field);
};
