// The new-player guide's full-screen mask: lets touches through only inside a hole over one control,
// catches every other touch, points a hand at the control, and skips the step after enough taps outside.
#pragma once

#include <string>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/rig/RigGraphic.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/Widgets.h"

// Sits on the mask's image and is that image's touch filter. The mask is closed (no hole: every touch is
// caught) until an operation sets a hole, holed (one control's rectangle lets touches through) or open
// (nothing is caught anywhere on the screen).
class UserGuidance : public Engine::Component, public Engine::UI::ICanvasRaycastFilter {
public:
    using SkipEvent = Engine::Events::Event<>;
    enum class State { Closed, Holed, Open };

    // The fully open hole at the least; a screen larger than it on an axis is open up to its own size there.
    static constexpr Engine::Rect fullscreen{0, 0, 3000, 3000};
    // The fully open hole for the current screen: `fullscreen`, widened to the screen on each axis.
    static Engine::Rect FullScreenRect();

    std::string TypeName() const override { return "UserGuidance"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    Engine::Rect mastRect;  // the hole in screen pixels: touches inside pass through
    Engine::Ref<Engine::Camera> uiCamera;
    Engine::Ref<Engine::UI::Canvas> canvas;
    Engine::Ref<Engine::UI::CanvasScaler> canvasScaler;
    mutable bool valid = false;  // the last touch test hit the mask (outside the hole)
    bool isShowAnim = true;      // the hand and the tap animation are shown
    Engine::Ref<Engine::Transform> handTrans;
    Engine::Ref<Engine::Transform> circleTrans;
    Engine::Ref<Engine::Transform> dialogLeft;        // for scripts; the mask does not use it
    Engine::Ref<Engine::Transform> dialogright;       // for scripts; the mask does not use it
    int clickCounter = 0;                             // consecutive taps outside the hole
    int skipCount = 10;                               // taps outside the hole that skip the step
    Engine::Ref<Engine::Rig::RigGraphic> circleAnim;  // the circle's animation player, on circleTrans
    SkipEvent skipEvent;                              // the player skipped

    State state() const { return _state; }

    // Makes `rect`'s screen rectangle the hole, seen through the interface camera and scaled by the screen's
    // width over the canvas's reference width; shows the hand on it when `isShowEffect`, else hides it.
    // Without the camera or the root canvas (one error at set-up) the hole stays as it was.
    void OnMaskRectShow(Engine::RectTransform& rect, bool isShowEffect);
    // Hides the hand, turns the tap animation off (isShowAnim) and opens the mask.
    void OnMaskRectHide();
    // Hides the hand, turns the tap animation off and closes the hole: every touch is caught.
    void OnMaskAll();
    // Opens the mask; the hand stays as it is.
    void OnMaskNone();

    // The touch filter: true (the touch hits the mask) outside the hole; remembered for the tap count.
    bool IsRaycastLocationValid(Engine::Vector2 screenPoint,
                                const Engine::Camera* eventCamera) const override;

    // Finds the interface camera, the root canvas with its scaler and the circle's rig graphic.
    void Start() override;
    // Counts a tap outside the hole made this frame (after the event system tested it), plays the circle's
    // animation for it, and skips once the count reaches skipCount; a tap inside starts the count again.
    void LateUpdate() override;

private:
    void SetUp();
    void PlayTapAnimation();
    void ShowHand(bool shown);

    State _state = State::Closed;
    bool _setUp = false;
};
