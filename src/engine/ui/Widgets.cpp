// Field reading and value rules of the interface primitives.
#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/ComponentRegistry.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Effects.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/SceneEnums.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Toggle.h"

namespace Engine::UI {

void Canvas::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "sortingOrder", sortingOrder);
}
void Canvas::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "sortingOrder", sortingOrder);
}

void CanvasScaler::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "referenceResolution", referenceResolution);
    ctx.Read(f, "matchWidthOrHeight", matchWidthOrHeight);
}
void CanvasScaler::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "referenceResolution", referenceResolution);
    ctx.Write(f, "matchWidthOrHeight", matchWidthOrHeight);
}

void CanvasGroup::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "alpha", alpha);
    ctx.Read(f, "interactable", interactable);
    ctx.Read(f, "blocksRaycasts", blocksRaycasts);
    ctx.Read(f, "ignoreParentGroups", ignoreParentGroups);
}
void CanvasGroup::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "alpha", alpha);
    ctx.Write(f, "interactable", interactable);
    ctx.Write(f, "blocksRaycasts", blocksRaycasts);
    ctx.Write(f, "ignoreParentGroups", ignoreParentGroups);
}

bool GroupsAllowInteraction(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        for (CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) continue;
            if (!group->interactable) return false;
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

void Graphic::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "color", color);
    ctx.Read(f, "raycastTarget", raycastTarget);
}
void Graphic::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "color", color);
    ctx.Write(f, "raycastTarget", raycastTarget);
}

void Text::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Graphic::Deserialize(f, ctx);
    ctx.Read(f, "text", text);
    ctx.Read(f, "fontSize", fontSize);
    ReadEnum(f, "alignment", TextAnchorNames(), alignment);
    ReadEnum(f, "fontStyle", FontStyleNames(), fontStyle);
}

const std::vector<Text::InlinePicture>& Text::inlinePictures() const {
    static const std::vector<InlinePicture> none;
    return none;
}

namespace {
PictureLookup& Lookup() {
    static PictureLookup lookup;  // main thread only, set once by the host
    return lookup;
}
}  // namespace

void SetPictureLookup(PictureLookup lookup) {
    Lookup() = std::move(lookup);
}

Asset* LookUpPicture(const std::string& name) {
    return name.empty() || !Lookup() ? nullptr : Lookup()(name);
}

const Asset* Image::shownPicture() const {
    if (Asset* p = picture.get()) return p;
    // Looked up again only when the name changed or what it found was released.
    if (Asset* found = _found.get(); found && _foundFor == sprite) return found;
    _found = LookUpPicture(sprite);
    _foundFor = sprite;
    return _found.get();
}
void Text::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Graphic::Serialize(f, ctx);
    ctx.Write(f, "text", text);
    ctx.Write(f, "fontSize", fontSize);
    f["alignment"] = EnumName(TextAnchorNames(), alignment);
    f["fontStyle"] = EnumName(FontStyleNames(), fontStyle);
}

void RawImage::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Graphic::Deserialize(f, ctx);
    ctx.ReadAsset(f, "texture", texture);
}
void RawImage::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Graphic::Serialize(f, ctx);
    ctx.WriteAsset(f, "texture", texture);
}

float Image::preferredWidth() const {
    const Asset* shown = shownPicture();
    return shown ? static_cast<float>(shown->width()) : 0;
}

float Image::preferredHeight() const {
    const Asset* shown = shownPicture();
    return shown ? static_cast<float>(shown->height()) : 0;
}

void Image::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    Graphic::Deserialize(f, ctx);
    ctx.Read(f, "sprite", sprite);
    ctx.Read(f, "fillAmount", fillAmount);
    ctx.ReadAsset(f, "picture", picture);  // a copy's picture that code set
}
void Image::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    Graphic::Serialize(f, ctx);
    ctx.Write(f, "sprite", sprite);
    ctx.Write(f, "fillAmount", fillAmount);
    ctx.WriteAsset(f, "picture", picture);
}

void RegisterWidgetComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Selectable>("Selectable");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::Register<EventSystems::EventSystem>("EventSystem");
    ComponentRegistry::Register<EventSystems::StandaloneInputModule>("StandaloneInputModule");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<LayoutElement>("LayoutElement");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    ComponentRegistry::Register<Scrollbar>("Scrollbar");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    RegisterEffectComponents();
}

}  // namespace Engine::UI
