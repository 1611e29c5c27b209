// The polygon image's hit test: through orthographic and perspective camera canvases, as a plain image
// without a collider, and no hit where the point cannot be projected onto its plane.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/PolygonCollider2D.h"
#include "engine/UiScene.h"
#include "ui/PolygonImage.h"

using namespace UiTest;

namespace {

// A camera canvas filling a 200x100 screen, a backdrop, and a 100x100 polygon image at its centre whose
// collider is the lower left half of its square (inside where local x + y <= 0).
struct PolygonScene {
    UiScene s;
    Camera* camera = nullptr;
    GameObject* root = nullptr;
    PolygonImage* image = nullptr;
    PolygonCollider2D* collider = nullptr;

    explicit PolygonScene(bool orthographic, bool withCollider = true) {
        s.Events();
        GameObject& eye = GameObject::Create("Eye");
        eye.transform().SetPosition({0, 0, -10});
        camera = &eye.AddComponent<Camera>();
        camera->orthographic = orthographic;
        camera->orthographicSize = 50;
        root = &s.Canvas("Canvas");
        auto& canvas = *root->GetComponent<UI::Canvas>();
        canvas.renderMode = UI::RenderMode::ScreenSpaceCamera;
        canvas.worldCamera = camera;
        canvas.planeDistance = 10;
        s.Box("Back", *root, {0, 0}, {200, 100});
        GameObject& poly = s.Box("Poly", *root, {0, 0}, {100, 100}, false);
        if (withCollider) {
            collider = &poly.AddComponent<PolygonCollider2D>();
            collider->points = {{-50, -50}, {50, -50}, {-50, 50}};
        }
        image = &poly.AddComponent<PolygonImage>();
        s.Frame();
    }
    // Where the camera shows a point of the image's own rectangle.
    Vector2 ScreenOf(Vector2 local) const {
        Vector3 world = image->transform().TransformPoint({local.x, local.y, 0});
        Vector3 screen = camera->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }
};

struct Probe {
    Vector2 local;
    bool hit;
};
const Probe kProbes[] = {
    {{-40, -30}, true}, {{-10, 5}, true}, {{-3, 2}, true},  {{0, 0}, true},  // on the diagonal edge
    {{40, 30}, false},  {{10, 5}, false}, {{3, -1}, false}, {{-45, 40}, true},
};

void CheckProbes(PolygonScene& p) {
    for (const Probe& probe : kProbes) {
        const Vector2 at = p.ScreenOf(probe.local);
        SCOPED_TRACE("local " + std::to_string(probe.local.x) + ", " + std::to_string(probe.local.y));
        EXPECT_EQ(p.image->IsRaycastLocationValid(at, p.camera), probe.hit);
        EXPECT_EQ(p.s.TopmostAt(at), probe.hit ? "Poly" : "Back");
    }
}

}  // namespace

TEST(PolygonImage, IsHitInsideItsColliderThroughAnOrthographicCamera) {
    PolygonScene p(true);
    // The canvas fills the view one unit a pixel: the screen's centre is the image's centre.
    EXPECT_EQ(p.ScreenOf({0, 0}), (Vector2{100, 50}));
    EXPECT_EQ(p.image->polygonCollider(), p.collider);
    CheckProbes(p);
    // A disabled collider holds nothing: the image is hit nowhere, not everywhere.
    p.collider->SetEnabled(false);
    EXPECT_EQ(p.s.TopmostAt(p.ScreenOf({-40, -30})), "Back");
}

TEST(PolygonImage, IsHitInsideItsColliderThroughAPerspectiveCameraWithTheImageTurned) {
    PolygonScene p(false);
    // Turned about y and tilted about x: the screen point must go through the camera onto the image's
    // plane, not be read as canvas units.
    p.image->transform().SetLocalEulerAngles({-20, 35, 0});
    p.s.Frame();
    CheckProbes(p);
}

TEST(PolygonImage, WithoutAColliderItIsHitAsAPlainImage) {
    PolygonScene p(true, false);
    EXPECT_EQ(p.image->polygonCollider(), nullptr);
    for (const Probe& probe : kProbes) {
        EXPECT_TRUE(p.image->IsRaycastLocationValid(p.ScreenOf(probe.local), p.camera));
        EXPECT_EQ(p.s.TopmostAt(p.ScreenOf(probe.local)), "Poly");
    }
    // A collider added later is used from then on.
    auto& later = p.image->gameObject().AddComponent<PolygonCollider2D>();
    later.points = {{-50, -50}, {50, -50}, {-50, 50}};
    EXPECT_EQ(p.s.TopmostAt(p.ScreenOf({40, 30})), "Back");
}

TEST(PolygonImage, APointThatCannotBeProjectedOntoItsPlaneIsNoHit) {
    // Its plane behind a perspective camera: the ray through the screen's centre meets it behind the
    // camera. The collider holds the world origin, where an unprojected point would have been tested.
    {
        PolygonScene p(false);
        GameObject& behind = GameObject::Create("Behind", nullptr, true);
        behind.transform().SetPosition({0, 0, -50});
        auto& collider = behind.AddComponent<PolygonCollider2D>();
        collider.points = {{-50, -50}, {50, -50}, {0, 50}};
        auto& image = behind.AddComponent<PolygonImage>();
        ASSERT_TRUE(collider.OverlapPoint({0, 0}));
        EXPECT_FALSE(image.IsRaycastLocationValid({100, 50}, p.camera));
    }
    // Edge-on to an orthographic camera: every ray runs along its plane.
    {
        PolygonScene p(true);
        p.image->transform().SetLocalEulerAngles({0, 90, 0});
        ASSERT_TRUE(p.collider->OverlapPoint({0, 0}));
        EXPECT_FALSE(p.image->IsRaycastLocationValid({100, 50}, p.camera));
    }
}
