// ContentSizeFitter's fields and its sizing.
#include "engine/ui/ContentSizeFitter.h"

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/ui/EnumFields.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"

namespace Engine::UI {

const std::array<const char*, 3> ContentSizeFitter::kFitModeNames = {"Unconstrained", "MinSize",
                                                                     "PreferredSize"};

void ContentSizeFitter::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    ReadEnum(f, "horizontalFit", _horizontalFit, kFitModeNames);
    ReadEnum(f, "verticalFit", _verticalFit, kFitModeNames);
}

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    _horizontalFit = mode;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    _verticalFit = mode;
    SetDirty();
}

void ContentSizeFitter::SetDirty() {
    if (RectTransform* rect = gameObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void ContentSizeFitter::FitAlongAxis(int axis) {
    RectTransform* rect = gameObject().rectTransform();
    FitMode mode = axis == 0 ? _horizontalFit : _verticalFit;
    if (!rect || mode == FitMode::Unconstrained) return;
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                          : LayoutUtility::GetPreferredSize(*rect, axis);
    SetSizeWithCurrentAnchors(*rect, axis, size);
}

}  // namespace Engine::UI
