// The guidance mask's hole, its touch filter, the hand and the count of taps outside the hole.
#include "ui/UserGuidance.h"

#include <algorithm>
#include <string>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

namespace {

const char* const kCameraTag = "UICamera";
const char* const kCanvasName = "Canvas";
const char* const kTapAnimation = "animation";

}  // namespace

Engine::Rect UserGuidance::FullScreenRect() {
    // As a fixed 3000 pixels, an open mask would still catch touches right of 3000 on a wider screen.
    return {0, 0, std::max(fullscreen.width, static_cast<float>(Engine::Screen::width())),
            std::max(fullscreen.height, static_cast<float>(Engine::Screen::height()))};
}

void UserGuidance::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ctx.Read(f, "isShowAnim", isShowAnim);
    ctx.ReadComponent(f, "handTrans", handTrans);
    ctx.ReadComponent(f, "circleTrans", circleTrans);
    ctx.ReadComponent(f, "dialogLeft", dialogLeft);
    ctx.ReadComponent(f, "dialogright", dialogright);
    ctx.Read(f, "skipCount", skipCount);
}

void UserGuidance::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.Write(f, "isShowAnim", isShowAnim);
    ctx.WriteComponent(f, "handTrans", handTrans);
    ctx.WriteComponent(f, "circleTrans", circleTrans);
    ctx.WriteComponent(f, "dialogLeft", dialogLeft);
    ctx.WriteComponent(f, "dialogright", dialogright);
    ctx.Write(f, "skipCount", skipCount);
}

void UserGuidance::Start() {
    if (!_setUp) SetUp();
}

void UserGuidance::SetUp() {
    const bool first = !_setUp;
    _setUp = true;
    if (first && circleTrans) circleAnim = circleTrans->gameObject().GetComponent<Engine::Rig::RigGraphic>();
    if (Engine::GameObject* cameraObject = Engine::GameObject::FindWithTag(kCameraTag))
        uiCamera = cameraObject->GetComponent<Engine::Camera>();
    if (Engine::GameObject* canvasObject = Engine::GameObject::Find(kCanvasName)) {
        canvas = canvasObject->GetComponent<Engine::UI::Canvas>();
        canvasScaler = canvasObject->GetComponent<Engine::UI::CanvasScaler>();
    }
    if (!first) return;  // a later search is quiet: the error was told once
    std::string missing;
    if (!uiCamera) missing += std::string("a camera on an object tagged \"") + kCameraTag + "\"";
    if (!canvas) {
        if (!missing.empty()) missing += " and ";
        missing += std::string("a canvas on an object named \"") + kCanvasName + "\"";
    }
    if (!missing.empty())
        Engine::Debug::LogError("UserGuidance: the scene has no " + missing +
                                "; the guide's holes cannot be placed");
}

void UserGuidance::OnMaskRectShow(Engine::RectTransform& rect, bool isShowEffect) {
    // Scripts may point the mask before its first frame, or before the scene's interface exists.
    if (!_setUp || !uiCamera || !canvas) SetUp();
    Engine::Camera* camera = uiCamera.get();
    if (!camera || !canvas) return;

    const Engine::Vector3 p = camera->WorldToScreenPoint(rect.position());
    const Engine::UI::CanvasScaler* scaler = canvasScaler.get();
    const float referenceWidth = scaler ? scaler->referenceResolution.x : 0;
    // A scaler without a usable reference width leaves canvas units as pixels.
    const float k = referenceWidth > 0 ? static_cast<float>(Engine::Screen::width()) / referenceWidth : 1;
    const Engine::Vector2 size = rect.sizeDelta();
    const Engine::Vector2 pivot = rect.pivot();
    mastRect = {p.x - k * (size.x * pivot.x), p.y - k * (size.y * pivot.y), k * size.x, k * size.y};
    _state = State::Holed;

    isShowAnim = isShowEffect;
    if (isShowEffect && handTrans) {
        const Engine::Vector3 at = rect.position();
        handTrans->SetPosition({at.x, at.y, handTrans->position().z});
    }
    ShowHand(isShowAnim);
}

void UserGuidance::OnMaskRectHide() {
    ShowHand(false);
    isShowAnim = false;
    OnMaskNone();
}

void UserGuidance::OnMaskAll() {
    ShowHand(false);
    isShowAnim = false;
    mastRect = {};
    _state = State::Closed;
}

void UserGuidance::OnMaskNone() {
    mastRect = FullScreenRect();
    _state = State::Open;
}

bool UserGuidance::IsRaycastLocationValid(Engine::Vector2 screenPoint, const Engine::Camera*) const {
    // Open is the whole of the screen as it is now, also after it grew.
    const Engine::Rect hole = _state == State::Open ? FullScreenRect() : mastRect;
    valid = !hole.Contains(screenPoint);
    return valid;
}

void UserGuidance::LateUpdate() {
    if (!Engine::Input::GetMouseButtonDown(0)) return;
    if (!valid) {
        clickCounter = 0;
        return;
    }
    if (isShowAnim) PlayTapAnimation();
    ++clickCounter;
    if (clickCounter < skipCount) return;
    OnMaskNone();
    clickCounter = 0;
    skipEvent.Invoke();  // last: a listener may destroy the mask
}

void UserGuidance::PlayTapAnimation() {
    Engine::Transform* circle = circleTrans.get();
    if (!circle) return;
    if (handTrans) circle->SetPosition(handTrans->position());
    // A script may have pointed circleTrans at another circle since set-up: play the one it points at.
    if (!circleAnim || &circleAnim->gameObject() != &circle->gameObject())
        circleAnim = circle->gameObject().GetComponent<Engine::Rig::RigGraphic>();
    // Without a rig graphic the tap still counts; it only shows nothing.
    if (Engine::Rig::RigGraphic* rig = circleAnim.get())
        rig->animationState().SetAnimation(0, kTapAnimation, false);
}

void UserGuidance::ShowHand(bool shown) {
    if (handTrans) handTrans->gameObject().SetActive(shown);
}
