// ContentSizeFitter's fields and its sizing.
#include "engine/ui/ContentSizeFitter.h"

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/SceneEnums.h"

namespace Engine::UI {

namespace {
using FitMode = ContentSizeFitter::FitMode;
// The same table serves reading and writing, so a name Serialize puts out is one Deserialize can
// match. Scenes hold these strings, so changing one breaks the match with scenes saved under the
// old name.
const EnumNames<FitMode> kFitModeNames = {{"Unconstrained", FitMode::Unconstrained},
                                          {"MinSize", FitMode::MinSize},
                                          {"PreferredSize", FitMode::PreferredSize}};
}  // namespace

void ContentSizeFitter::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    ReadEnum(f, "horizontalFit", kFitModeNames, _horizontalFit);
    ReadEnum(f, "verticalFit", kFitModeNames, _verticalFit);
}

void ContentSizeFitter::Serialize(nlohmann::json& f, SceneSaveContext&) const {
    f["horizontalFit"] = EnumName(kFitModeNames, _horizontalFit);
    f["verticalFit"] = EnumName(kFitModeNames, _verticalFit);
}

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    _horizontalFit = mode;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    _verticalFit = mode;
    SetDirty();
}

// Sizes nothing itself: it marks the rectangle for a rebuild, and FitAlongAxis does the sizing
// when the layout pass calls in. An object without a RectTransform is skipped.
void ContentSizeFitter::SetDirty() {
    if (RectTransform* rect = gameObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

void ContentSizeFitter::FitAlongAxis(int axis) {
    RectTransform* rect = gameObject().rectTransform();
    FitMode mode = axis == 0 ? _horizontalFit : _verticalFit;
    // An unconstrained axis returns before anything is written, so it keeps whatever size it was
    // given elsewhere.
    if (!rect || mode == FitMode::Unconstrained) return;
    // Unconstrained has already returned, so anything other than MinSize here means PreferredSize.
    float size = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                          : LayoutUtility::GetPreferredSize(*rect, axis);
    SetSizeWithCurrentAnchors(*rect, axis, size);
}

}  // namespace Engine::UI
