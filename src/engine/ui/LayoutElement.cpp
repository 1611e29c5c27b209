// LayoutElement's fields and the layouts a change of them marks.
#include "engine/ui/LayoutElement.h"

#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/LayoutRebuilder.h"

namespace Engine::UI {

// Stores layout sizes and marks the object's rectangle for a rebuild when they change. Loading
// writes the fields without marking; the mark comes when the component is enabled. The size
// setters go through Set, which ignores equal values, and then SetDirty, which ignores a component
// that is not active.
void LayoutElement::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "ignoreLayout", _ignoreLayout);
    ctx.Read(f, "minWidth", _minWidth);
    ctx.Read(f, "minHeight", _minHeight);
    ctx.Read(f, "preferredWidth", _preferredWidth);
    ctx.Read(f, "preferredHeight", _preferredHeight);
    ctx.Read(f, "flexibleWidth", _flexibleWidth);
    ctx.Read(f, "flexibleHeight", _flexibleHeight);
    ctx.Read(f, "layoutPriority", _layoutPriority);
}

void LayoutElement::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "ignoreLayout", _ignoreLayout);
    ctx.Write(f, "minWidth", _minWidth);
    ctx.Write(f, "minHeight", _minHeight);
    ctx.Write(f, "preferredWidth", _preferredWidth);
    ctx.Write(f, "preferredHeight", _preferredHeight);
    ctx.Write(f, "flexibleWidth", _flexibleWidth);
    ctx.Write(f, "flexibleHeight", _flexibleHeight);
    ctx.Write(f, "layoutPriority", _layoutPriority);
}

// Changes made while disabled are not lost: OnEnable calls this and marks the rectangle then.
void LayoutElement::SetDirty() {
    if (!isActiveAndEnabled()) return;
    if (RectTransform* rect = gameObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

// Marks directly, since the active check in SetDirty would drop the mark if the component already
// counts as disabled.
void LayoutElement::OnDisable() {
    // The parent group no longer hears its sizes.
    if (RectTransform* rect = gameObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

// Shared by the six size setters; setting the value already held costs no rebuild.
void LayoutElement::Set(float& field, float value) {
    if (field == value) return;
    field = value;
    SetDirty();
}

// Marks without the active check of SetDirty, unlike the other setters.
void LayoutElement::SetIgnoreLayout(bool value) {
    if (_ignoreLayout == value) return;
    _ignoreLayout = value;
    // The parent group lays out one child more or fewer; the watch on its children sees it too.
    if (RectTransform* rect = gameObject().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*rect);
}
void LayoutElement::SetMinWidth(float v) {
    Set(_minWidth, v);
}
void LayoutElement::SetMinHeight(float v) {
    Set(_minHeight, v);
}
void LayoutElement::SetPreferredWidth(float v) {
    Set(_preferredWidth, v);
}
void LayoutElement::SetPreferredHeight(float v) {
    Set(_preferredHeight, v);
}
void LayoutElement::SetFlexibleWidth(float v) {
    Set(_flexibleWidth, v);
}
void LayoutElement::SetFlexibleHeight(float v) {
    Set(_flexibleHeight, v);
}
// Repeats the pattern of Set because that takes only float fields.
void LayoutElement::SetLayoutPriority(int v) {
    if (_layoutPriority == v) return;
    _layoutPriority = v;
    SetDirty();
}

}  // namespace Engine::UI
