// Camera projections between world, viewport and screen points, and the enabled cameras.
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

namespace Engine {
namespace {

// The cameras of the process in the order they were enabled; a destroyed one reads as null and is
// passed over (its OnDisable removed it already in the ordinary course).
std::vector<Ref<Camera>>& EnabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

// Dividing by 360 halves the angle and turns degrees into radians in one step: 60 degrees gives
// tan(30 degrees), about 0.577.
float TanHalfFov(float fieldOfView) {
    return std::tan(fieldOfView * std::numbers::pi_v<float> / 360.0f);
}

}  // namespace

void Camera::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ctx.Read(f, "orthographic", orthographic);
    ctx.Read(f, "orthographicSize", orthographicSize);
    ctx.Read(f, "fieldOfView", fieldOfView);
    ctx.Read(f, "nearClipPlane", nearClipPlane);
    ctx.Read(f, "farClipPlane", farClipPlane);
    ctx.Read(f, "depth", depth);
    ctx.Read(f, "backgroundColor", backgroundColor);
    ctx.Read(f, "cullingMask", cullingMask);
}

void Camera::Serialize(nlohmann::json& f, SceneSaveContext& ctx) const {
    ctx.Write(f, "orthographic", orthographic);
    ctx.Write(f, "orthographicSize", orthographicSize);
    ctx.Write(f, "fieldOfView", fieldOfView);
    ctx.Write(f, "nearClipPlane", nearClipPlane);
    ctx.Write(f, "farClipPlane", farClipPlane);
    ctx.Write(f, "depth", depth);
    ctx.Write(f, "backgroundColor", backgroundColor);
    ctx.Write(f, "cullingMask", cullingMask);
}

void Camera::OnEnable() {
    auto& cameras = EnabledCameras();
    // Dropping an earlier entry of this camera keeps it listed once, and enabling it again moves
    // it to the end, which can change which camera main() finds first.
    std::erase_if(cameras, [this](const Ref<Camera>& c) { return !c || c.get() == this; });
    cameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase_if(EnabledCameras(), [this](const Ref<Camera>& c) { return !c || c.get() == this; });
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    // Builds a separate list, so a caller may enable or disable cameras while walking the result
    // without disturbing its own loop.
    for (const Ref<Camera>& c : EnabledCameras())
        if (Camera* camera = c.get(); camera && camera->isActiveAndEnabled()) out.push_back(camera);
    return out;
}

Camera* Camera::main() {
    for (Camera* camera : allCameras())
        if (camera->CompareTag(MainCameraTag)) return camera;
    return nullptr;
}

int Camera::pixelWidth() const {
    return Screen::width();
}
int Camera::pixelHeight() const {
    return Screen::height();
}
float Camera::aspect() const {
    int h = pixelHeight();
    // With a height of 0 the ratio falls back to 1, which keeps the projections free of a division
    // by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

// The scale passed is one, so scaling the camera's object does not stretch the view.
Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    // View space looks down -z, the camera's transform looks down +z: flip z.
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()) * Matrix4x4::Scale({1, 1, -1});
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return cameraToWorldMatrix().inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        // The size is half the height, and the width follows the screen: size 5 on 1920 x 1080
        // gives a box of about -8.89..8.89 by -5..5.
        float h = orthographicSize, w = orthographicSize * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform& t = transform();
    // The point in the camera's own frame (x right, y up, z forward), without the matrix inverse.
    Vector3 local = Quaternion::Inverse(t.rotation()) * (world - t.position());
    // Half the view's height at the point's depth: constant when orthographic, growing with z in
    // perspective. With a 60 degree view and z = 10 it is about 5.77, so a local y of 2.887
    // becomes 0.5 here and 0.75 in the viewport. Behind a perspective camera z is negative, and so
    // are both halves, which mirrors x and y; a caller has to look at the returned z to tell.
    float halfHeight = orthographic ? orthographicSize : local.z * TanHalfFov(fieldOfView);
    float halfWidth = halfHeight * aspect();
    // A point on the camera's own plane has no place on a perspective screen: it stays at the centre.
    float x = halfWidth != 0 ? local.x / halfWidth : 0;
    float y = halfHeight != 0 ? local.y / halfHeight : 0;
    return {(x + 1) / 2, (y + 1) / 2, local.z};
}

// Undoes the scaling in WorldToViewportPoint: y = 0.75 at distance 10 with a 60 degree view gives
// 0.5 * 5.77, about 2.89. The result has z pointing forward, the transform's own frame, so it can
// be rotated and moved straight into the world; it is not the -z frame of worldToCameraMatrix.
Vector3 Camera::ViewportToView(Vector3 v) const {
    float distance = v.z;
    float halfHeight = orthographic ? orthographicSize : distance * TanHalfFov(fieldOfView);
    float halfWidth = halfHeight * aspect();
    return {(v.x * 2 - 1) * halfWidth, (v.y * 2 - 1) * halfHeight, distance};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * ViewportToView(viewport);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    // A screen size of 0 counts as one pixel, so the divisions below stay finite.
    float w = static_cast<float>(std::max(pixelWidth(), 1)),
          h = static_cast<float>(std::max(pixelHeight(), 1));
    return {s.x / w, s.y / h, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    // Both steps carry z through as the distance in front of the camera, which is what
    // ScreenToWorldPoint needs to find the point again.
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Transform& t = transform();
    Quaternion r = t.rotation();
    // The viewport's z is ignored: the ray starts on the near plane whatever the caller passes.
    Vector3 nearView = ViewportToView({viewport.x, viewport.y, nearClipPlane});
    Vector3 origin = t.position() + r * nearView;
    // Orthographic rays are all parallel to the camera's forward axis. In perspective, r *
    // nearView is the offset from the camera to the origin just computed, so normalizing it gives
    // the line from the camera through that point.
    Vector3 direction = orthographic ? r * Vector3::forward() : (r * nearView).normalized();
    if (direction == Vector3::zero()) direction = r * Vector3::forward();  // a near plane at 0
    return {origin, direction};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace Engine
