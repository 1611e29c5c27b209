// Camera projections: orthographic and perspective views round-trip between world and screen points, rays
// pass through them, and Camera.main is the enabled camera tagged "MainCamera".
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using namespace Engine;

namespace {

// Compares camera projections with values worked out by hand, then checks that world points
// survive the trip to the screen and back. The fixture fixes the screen at 1280 by 720, because
// the expected pixels depend on it, and puts the former size back afterwards since the screen is
// shared state. MakeCamera places and turns an object before adding its Camera, and the tests then
// set the projection. Later tests cover how the main camera is chosen and what happens when a
// projection has no proper answer.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-2f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        width = Screen::width(), height = Screen::height();
        Screen::SetResolution(1280, 720);
    }
    void TearDown() override { Screen::SetResolution(width, height); }
    Camera& MakeCamera(const char* name, Vector3 at, Vector3 angles) {
        GameObject& go = GameObject::Create(name);
        go.transform().SetPosition(at);
        go.transform().SetEulerAngles(angles);
        return go.AddComponent<Camera>();
    }
    World world;
    int width = 0, height = 0;
};

TEST_F(CameraTest, OrthographicViewMapsItsBoxOntoTheScreen) {
    Camera& camera = MakeCamera("Cam", {0, 0, -10}, {});
    camera.orthographic = true;
    camera.orthographicSize = 5;
    // The orthographic size is half the view's height, so half the width is 5 * 16 / 9, about
    // 8.89.
    float halfWidth = 5 * 1280.0f / 720.0f;
    ExpectNear(camera.WorldToScreenPoint({0, 0, 0}), {640, 360, 10});
    // The screen point's z is the distance in front of the camera: from -10 to 3 is 13.
    ExpectNear(camera.WorldToScreenPoint({halfWidth, 5, 3}), {1280, 720, 13});
    ExpectNear(camera.WorldToScreenPoint({-halfWidth, -5, 0}), {0, 0, 10});
    ExpectNear(camera.ScreenToWorldPoint({1280, 0, 10}), {halfWidth, -5, 0});
    Ray ray = camera.ScreenPointToRay({320, 180, 0});
    ExpectNear(ray.direction, {0, 0, 1}, 1e-5f);
    // Pixel (320, 180) lies halfway from the centre to the lower left corner, hence half of each
    // extent. The ray starts on the near plane, not at the camera.
    ExpectNear(ray.origin, {-halfWidth / 2, -2.5f, -10 + camera.nearClipPlane});
}

TEST_F(CameraTest, PerspectiveViewGrowsWithDistance) {
    Camera& camera = MakeCamera("Cam", {0, 0, 0}, {});
    camera.fieldOfView = 90;  // half the view's height equals the distance
    float aspect = 1280.0f / 720.0f;
    ExpectNear(camera.WorldToScreenPoint({0, 0, 10}), {640, 360, 10});
    ExpectNear(camera.WorldToScreenPoint({10 * aspect, 10, 10}), {1280, 720, 10});
    ExpectNear(camera.WorldToScreenPoint({20 * aspect, 20, 20}), {1280, 720, 20});
    // At distance 10 the half height is 10, so a y of 5 lies a quarter of the screen above the
    // centre: 360 + 180 = 540.
    ExpectNear(camera.WorldToScreenPoint({0, 5, 10}), {640, 540, 10});
    Ray ray = camera.ScreenPointToRay({1280, 720, 0});
    // The camera is at the world origin, so the ray's start and the target lie on one line through
    // it. Subtracting the two lengths leaves the distance still to travel.
    ExpectNear(ray.GetPoint(Vector3{10 * aspect, 10, 10}.magnitude() - ray.origin.magnitude()),
               {10 * aspect, 10, 10}, 1e-2f);
    ExpectNear(camera.WorldToViewportPoint({0, 10, 10}), {0.5f, 1, 10});
    ExpectNear(camera.ViewportToWorldPoint({0.5f, 1, 10}), {0, 10, 10});
}

struct RoundTripCase {
    bool orthographic;
    Vector3 position, angles;
    Vector3 world;
};

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CameraRoundTrip, ScreenPointsComeBackToTheSameWorldPoint) {
    const RoundTripCase& c = GetParam();
    Camera& camera = MakeCamera("Cam", c.position, c.angles);
    camera.orthographic = c.orthographic;
    Vector3 screen = camera.WorldToScreenPoint(c.world);
    // A positive depth confirms that the chosen point is in front of the camera.
    EXPECT_GT(screen.z, 0);
    ExpectNear(camera.ScreenToWorldPoint(screen), c.world);
    // The ray through the point's screen position passes through the point.
    Ray ray = camera.ScreenPointToRay(screen);
    Vector3 toPoint = c.world - ray.origin;
    // The dot product is the distance along the ray only because its direction has unit length.
    ExpectNear(ray.GetPoint(Vector3::Dot(toPoint, ray.direction)), c.world, 2e-2f);
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraRoundTrip,
                         ::testing::Values(RoundTripCase{true, {0, 0, -10}, {}, {1, 2, 3}},
                                           RoundTripCase{true, {5, 5, 5}, {30, 45, 10}, {8, 7, 12}},
                                           RoundTripCase{false, {0, 0, -10}, {}, {1, 2, 3}},
                                           RoundTripCase{false, {5, -3, 2}, {-20, 160, 30}, {4, -4, -6}},
                                           RoundTripCase{false, {0, 100, 0}, {90, 0, 0}, {3, 0, -2}}));

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    // This camera stays enabled and untagged throughout, so it must never be picked as a fallback.
    Camera& other = MakeCamera("UICamera", {}, {});
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& main = MakeCamera("Main", {}, {});
    main.gameObject().SetTag(Camera::MainCameraTag);
    EXPECT_EQ(Camera::main(), &main);
    // Disabling the component and deactivating its object are separate ways out of the search, and
    // each must be reversible.
    main.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main.SetEnabled(true);
    main.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(), &main);
    EXPECT_EQ(Camera::allCameras().size(), 2u);
    Object::DestroyImmediate(&main.gameObject());
    EXPECT_EQ(Camera::main(), nullptr);
    // DestroyImmediate takes effect at once, so no frame is needed before the list shrinks.
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{&other});
}

TEST_F(CameraTest, AnEmptyScreenOrACameraPlaneGiveFiniteValues) {
    Camera& camera = MakeCamera("Cam", {}, {});
    Vector3 onPlane = camera.WorldToScreenPoint({3, 3, 0});  // no place on a perspective screen
    for (float v : {onPlane.x, onPlane.y, onPlane.z}) EXPECT_TRUE(std::isfinite(v));
    Screen::SetResolution(0, 0);
    Vector3 p = camera.ScreenToWorldPoint({10, 10, 5});
    for (float v : {p.x, p.y, p.z}) EXPECT_TRUE(std::isfinite(v));
    // With a 0 by 0 screen the ratio can't be computed, so the aspect falls back to 1.
    EXPECT_EQ(camera.aspect(), 1);
}

}  // namespace
