// LayoutElement: sizes set by hand that override what the object's other elements offer, and the switch
// that takes the object out of its parent group's layout.
#pragma once

#include "engine/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
public:
    std::string TypeName() const override { return "LayoutElement"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "LayoutElement" || Component::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override { SetDirty(); }
    void OnDisable() override;

    bool ignoreLayout() const override { return _ignoreLayout; }
    void SetIgnoreLayout(bool value);
    // -1 (any negative) means unset: the object's other elements decide.
    float minWidth() const override { return _minWidth; }
    float minHeight() const override { return _minHeight; }
    float preferredWidth() const override { return _preferredWidth; }
    float preferredHeight() const override { return _preferredHeight; }
    float flexibleWidth() const override { return _flexibleWidth; }
    float flexibleHeight() const override { return _flexibleHeight; }
    int layoutPriority() const override { return _layoutPriority; }
    void SetMinWidth(float v);
    void SetMinHeight(float v);
    void SetPreferredWidth(float v);
    void SetPreferredHeight(float v);
    void SetFlexibleWidth(float v);
    void SetFlexibleHeight(float v);
    void SetLayoutPriority(int v);

private:
    void SetDirty();
    void Set(float& field, float value);
    bool _ignoreLayout = false;
    float _minWidth = -1, _minHeight = -1;
    float _preferredWidth = -1, _preferredHeight = -1;
    float _flexibleWidth = -1, _flexibleHeight = -1;
    int _layoutPriority = 1;
};

}  // namespace Engine::UI
