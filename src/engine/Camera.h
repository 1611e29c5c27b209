// A camera: how the world is projected onto the screen (orthographic or perspective), and back.
#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Matrix4x4.h"

namespace Engine {

// The camera looks along its transform's forward (z) axis with its up (y) axis up on the screen. Screen
// points are pixels from the screen's lower left corner, with z the distance in front of the camera; the
// camera covers the whole screen (Screen::width x Screen::height). State only: nothing is drawn by it
// yet, but every projection holds in runs that draw nothing.
class Camera : public Component {
public:
    std::string TypeName() const override { return "Camera"; }
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, SceneSaveContext& context) const override;
    void OnEnable() override;
    void OnDisable() override;

    bool orthographic = false;
    float orthographicSize = 5;  // half the height of the view, in world units
    float fieldOfView = 60;      // the vertical angle of a perspective view, in degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  // cameras are drawn by depth, lower first
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;  // the layers it shows, one bit each

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // World to view space: the camera at the origin looking down -z (x right, y up).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    // `screen.z` is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    // The first enabled camera on an active object tagged "MainCamera" (in the order they were enabled),
    // or null.
    static Camera* main();
    // The enabled cameras on active objects, in the order they were enabled.
    static std::vector<Camera*> allCameras();

    static constexpr const char* MainCameraTag = "MainCamera";

private:
    // A viewport point (0..1 across, z the distance in front) in view space.
    Vector3 ViewportToView(Vector3 viewport) const;
};

}  // namespace Engine
