// ContentSizeFitter: sizes its own rectangle to the minimum or preferred size of what it holds, per axis.
#pragma once

#include "engine/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace Engine::UI {

// Holds one fit mode per axis and works in two steps. Enabling, disabling or a setter marks the
// rectangle for a rebuild; the layout pass then calls SetLayoutHorizontal and SetLayoutVertical,
// which size axis 0 and axis 1 through FitAlongAxis.
class ContentSizeFitter : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    std::string TypeName() const override { return "ContentSizeFitter"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "ContentSizeFitter" || Component::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override { SetDirty(); }
    // Marks the layout on the way out too, so it is worked out again without the fitter. The size
    // it last set is not put back here.
    void OnDisable() override { SetDirty(); }

    void SetLayoutHorizontal() override { FitAlongAxis(0); }
    void SetLayoutVertical() override { FitAlongAxis(1); }

    FitMode horizontalFit() const { return _horizontalFit; }
    void SetHorizontalFit(FitMode mode);
    FitMode verticalFit() const { return _verticalFit; }
    void SetVerticalFit(FitMode mode);

    void SetDirty();

private:
    void FitAlongAxis(int axis);
    FitMode _horizontalFit = FitMode::Unconstrained;
    FitMode _verticalFit = FitMode::Unconstrained;
};

}  // namespace Engine::UI
