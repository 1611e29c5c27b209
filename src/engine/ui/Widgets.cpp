// Field reading and value rules of the interface primitives.
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/CachedCast.h"
#include "engine/ComponentRegistry.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/rig/RigGraphic.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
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

namespace {
// Loads and saves the fields of the interface primitives, and works out what depends on more than
// one of them: a canvas's scale and place, whether groups permit input, and which picture an image
// shows. Placing a root canvas asks for its scale factor, which comes from an enabled scaler on
// the same object before the canvas's own value. Images without a picture set by code find one by
// name through a single lookup shared by the whole program. Deserialize and Serialize of a type
// must use the same field names, or a saved value is lost on loading.
const EnumNames<RenderMode> kRenderModeNames = {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                {"WorldSpace", RenderMode::WorldSpace}};
const EnumNames<ScaleMode> kScaleModeNames = {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                              {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
                                              {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}};
// Zero, negative, infinite and NaN scales become 1 (NaN fails the comparison with 0), because
// DriveRootRect divides by the result.
float UsableScale(float s) {
    return s > 0 && std::isfinite(s) ? s : 1.0f;
}
}  // namespace

void Canvas::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "sortingOrder", sortingOrder);
    ReadEnum(f, "renderMode", kRenderModeNames, renderMode);
    ctx.ReadComponent(f, "worldCamera", worldCamera);
    ctx.Read(f, "planeDistance", planeDistance);
    ctx.Read(f, "scaleFactor", _scaleFactor);
}
void Canvas::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "sortingOrder", sortingOrder);
    f["renderMode"] = EnumName(kRenderModeNames, renderMode);
    ctx.WriteComponent(f, "worldCamera", worldCamera);
    ctx.Write(f, "planeDistance", planeDistance);
    // Saves the value as it was set, not the one in effect: neither a scaler's result nor the
    // replacement by UsableScale reaches the scene.
    ctx.Write(f, "scaleFactor", _scaleFactor);
}

float Canvas::scaleFactor() const {
    // The first enabled scaler wins. Nothing is cached, so a new screen size or a scaler being
    // switched off shows at the next call.
    for (const auto& component : gameObject().components())
        if (auto* scaler = CachedCast<const CanvasScaler>(component.get()); scaler && scaler->enabled())
            return UsableScale(scaler->ScaleFactorFor(ScreenSize()));
    return UsableScale(_scaleFactor);
}

bool Canvas::isRootCanvas() const {
    for (const GameObject* p = gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    // The cast lets a const canvas return itself when no parent has one. The walk goes on to the
    // top, so the last canvas found is the highest.
    Canvas* top = const_cast<Canvas*>(this);
    for (const GameObject* p = gameObject().parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) top = c;
    return top;
}

Camera* Canvas::screenCamera() const {
    return renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : worldCamera.get();
}

void Canvas::DriveRootRect(RectTransform& rect) {
    // Having any parent rules placing out, even one without a canvas. _placing ends the recursion
    // when reading the camera's transform leads back to this rectangle.
    if (_placing || !enabled() || renderMode == RenderMode::WorldSpace || gameObject().parent()) return;
    // Clears the flag on every way out, including the early return for overlays; a flag left set
    // would stop the canvas from ever being placed again.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(_placing);
    const Vector2 screen = ScreenSize();
    const float s = scaleFactor();
    // A 1920 x 1080 screen at scale 1.5 gives a rectangle of 1280 x 720, which the same scale
    // brings back to the full screen.
    const Vector2 size{screen.x / s, screen.y / s};
    const Camera* camera = screenCamera();
    if (!camera) {
        rect.SetDriven({screen.x / 2, screen.y / 2}, size, {0.5f, 0.5f}, {s, s, s}, Quaternion::identity(),
                       0);
        return;
    }
    const Transform& eye = camera->transform();
    const Quaternion turn = eye.rotation();
    // The offset is turned with the camera, so the distance is measured along its line of sight
    // and not along the world's z axis.
    const Vector3 at = eye.position() + turn * Vector3{0, 0, planeDistance};
    // The height seen at planeDistance. Dividing by 360 both halves the angle and turns degrees
    // into radians: a 60 degree view at distance 100 is 200 * tan(30°), about 115.5 units high.
    const float viewHeight =
        camera->orthographic ? 2 * camera->orthographicSize
                             : 2 * planeDistance * std::tan(camera->fieldOfView * 3.14159265358979f / 360);
    // World units for each canvas unit: 115.5 over a height of 720 is about 0.16. The width gets
    // the same factor, so it fills the view when the camera's aspect is the screen's. A screen
    // without height falls back to 1.
    const float k = size.y > 0 ? viewHeight / size.y : 1.0f;
    rect.SetDriven({at.x, at.y}, size, {0.5f, 0.5f}, {k, k, k}, turn, at.z);
}

void Canvas::LateUpdate() {
    if (RectTransform* rect = gameObject().rectTransform(); rect && !gameObject().parent())
        DriveRootRect(*rect);
}

void CanvasScaler::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ReadEnum(f, "uiScaleMode", kScaleModeNames, uiScaleMode);
    ctx.Read(f, "referenceResolution", referenceResolution);
    ctx.Read(f, "matchWidthOrHeight", matchWidthOrHeight);
    ctx.Read(f, "scaleFactor", scaleFactor);
}
void CanvasScaler::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    f["uiScaleMode"] = EnumName(kScaleModeNames, uiScaleMode);
    ctx.Write(f, "referenceResolution", referenceResolution);
    ctx.Write(f, "matchWidthOrHeight", matchWidthOrHeight);
    ctx.Write(f, "scaleFactor", scaleFactor);
}

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
    if (uiScaleMode == ScaleMode::ScaleWithScreenSize)
        return CanvasScaleFactor(screen, referenceResolution, matchWidthOrHeight);
    // Returned as set, even if 0 or negative; Canvas::scaleFactor makes it usable.
    return scaleFactor;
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
            // A disabled group is passed over entirely, so its ignoreParentGroups does not end the
            // walk either.
            if (!group->enabled()) continue;
            if (!group->interactable) return false;
            // Only noted, not acted on at once: another group on the same object may still forbid
            // interaction, and the answer must not depend on the order of the components.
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
// rendererAlpha and cull are left out as runtime state; a toggle sets its check mark's alpha again
// when it loads.
void Graphic::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "color", color);
    ctx.Write(f, "raycastTarget", raycastTarget);
}

void Text::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    // Base and derived fields share one flat JSON object, so a new field here must not reuse a
    // name that Graphic writes.
    Graphic::Deserialize(f, ctx);
    ctx.Read(f, "text", text);
    ctx.Read(f, "fontSize", fontSize);
    ReadEnum(f, "alignment", TextAnchorNames(), alignment);
    ReadEnum(f, "fontStyle", FontStyleNames(), fontStyle);
}

const std::vector<Text::InlinePicture>& Text::inlinePictures() const {
    // Static, so the returned reference stays valid after the call.
    static const std::vector<InlinePicture> none;
    return none;
}

namespace {
PictureLookup& Lookup() {
    // Created at the first call, so it exists even if another file's static initialiser sets the
    // lookup.
    static PictureLookup lookup;  // main thread only, set once by the host
    return lookup;
}
}  // namespace

void SetPictureLookup(PictureLookup lookup) {
    Lookup() = std::move(lookup);
}

Asset* LookUpPicture(const std::string& name) {
    // Calling an empty std::function would throw, so until the host sets a lookup every name finds
    // nothing.
    return name.empty() || !Lookup() ? nullptr : Lookup()(name);
}

const Asset* Image::shownPicture() const {
    if (Asset* p = picture.get()) return p;
    // Looked up again only when the name changed or what it found was released.
    if (Asset* found = _found.get(); found && _foundFor == sprite) return found;
    // A failed lookup is not remembered: _found stays null and the next call asks again, so a
    // picture that becomes available later appears by itself. While a found picture lives and the
    // name is unchanged, replacing the lookup has no effect here.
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
    // Goes through shownPicture so that layout measures the same picture that is drawn; this may
    // run the lookup.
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

// The strings are the names scene files carry, so changing one makes existing scenes that use it
// fail to match. A new component type needs its line here before a scene can name it.
void RegisterWidgetComponents() {
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<RawImage>("RawImage");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<Selectable>("Selectable");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
    ComponentRegistry::Register<Dropdown>("Dropdown");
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
    ComponentRegistry::Register<Rig::RigGraphic>("RigGraphic");
    RegisterEffectComponents();
}

}  // namespace Engine::UI
