// Immediate-mode lines in a frame: drawn right after their camera renders (over its canvases, under deeper
// cameras' canvases and overlays), projected through it, cut at its near plane, and only with a line pass.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/World.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kYellow{255, 255, 0, 255}, kClear = UIRenderer::ClearColor;

// Draws its segments in green after its camera renders, through a line material unless told not to.
struct Painter : Component {
    std::string TypeName() const override { return "Painter"; }
    std::vector<Vector3> vertices;
    bool setPass = true;
    Material material{Shader::Find("Helper/DrawLines")};
    void OnPostRender() override {
        if (setPass) material.SetPass(0);
        GL::Begin(GL::LINES);
        GL::Color({0, 1, 0, 1});
        for (const Vector3& v : vertices) GL::Vertex(v);
        GL::End();
    }
};

struct CameraLines : ::testing::Test {
    World world;
    int savedWidth = Screen::width(), savedHeight = Screen::height();
    void SetUp() override { Screen::SetResolution(200, 100); }
    void TearDown() override { Screen::SetResolution(savedWidth, savedHeight); }

    // 10 pixels a world unit, the origin at pixel (100, 50) from the bottom left.
    Camera& Orthographic(const std::string& name, float depth) {
        GameObject& go = GameObject::Create(name);
        go.transform().SetPosition({0, 0, -10});
        auto& camera = go.AddComponent<Camera>();
        camera.orthographic = true;
        camera.orthographicSize = 5;
        camera.depth = depth;
        return camera;
    }
    // A canvas (drawn through `camera`, or an overlay) with one image over the anchors' part of it.
    void CanvasWithImage(Camera* camera, Vector2 anchorMin, Vector2 anchorMax, Color colour) {
        GameObject& root = GameObject::Create("Canvas", nullptr, true);
        auto& canvas = root.AddComponent<UI::Canvas>();
        if (camera) {
            canvas.renderMode = UI::RenderMode::ScreenSpaceCamera;
            canvas.worldCamera = camera;
            canvas.planeDistance = 5;
        }
        root.AddComponent<UI::CanvasScaler>().referenceResolution = {200, 100};
        GameObject& go = GameObject::Create("Image", &root, true);
        go.rectTransform()->SetAnchorMin(anchorMin);
        go.rectTransform()->SetAnchorMax(anchorMax);
        go.rectTransform()->SetSizeDelta({0, 0});
        go.AddComponent<UI::Image>().color = colour;
    }
    PixelImage Draw() {
        world.Step(0.02);  // the painters start
        UIRenderer renderer(200, 100);
        renderer.Draw(world);
        return renderer.ReadPixels();
    }
};

}  // namespace

TEST_F(CameraLines, ACamerasLinesAreDrawnOverItsCanvasesAndUnderDeeperCamerasAndOverlays) {
    Camera& first = Orthographic("First", 0);
    Camera& second = Orthographic("Second", 1);
    // In the order that would be wrong if drawing went by creation: the overlay and the deeper camera's
    // canvas first.
    CanvasWithImage(nullptr, {0.75f, 0}, {1, 1}, {1, 0, 0, 1});
    CanvasWithImage(&second, {0, 0}, {0.25f, 1}, {0, 0, 1, 1});
    CanvasWithImage(&first, {0, 0.4f}, {1, 0.6f}, {1, 1, 0, 1});
    // World y 0.05 is screen y 50.5: the row 49 from the top; x from pixel 0.5 to 199.5.
    first.gameObject().AddComponent<Painter>().vertices = {{-9.95f, 0.05f, 0}, {9.95f, 0.05f, 0}};
    const PixelImage frame = Draw();
    EXPECT_EQ(frame.At(100, 49), kGreen);   // over its own camera's canvas
    EXPECT_EQ(frame.At(100, 46), kYellow);  // that canvas beside the line
    EXPECT_EQ(frame.At(10, 49), kBlue);     // the deeper camera's canvas covers it
    EXPECT_EQ(frame.At(190, 49), kRed);     // and so does the overlay
    EXPECT_EQ(frame.At(100, 30), kClear);
}

TEST_F(CameraLines, LinesAreProjectedThroughTheirCameraAndCutAtItsNearPlane) {
    Camera& ortho = Orthographic("Ortho", 0);
    auto& flat = ortho.gameObject().AddComponent<Painter>();
    flat.vertices = {{-5.05f, 3.05f, 0}, {4.95f, 3.05f, 0}, {-9.95f, -4.95f, 0}, {-9.95f, -1.95f, 0}};
    // A perspective camera at the origin looking along z, and a segment from behind it to 5 in front, 1
    // below: only its part in front is drawn, from the bottom edge up to where (0, -1, 5) is seen.
    GameObject& eye = GameObject::Create("Eye");
    auto& perspective = eye.AddComponent<Camera>();
    perspective.depth = 1;
    eye.AddComponent<Painter>().vertices = {{0, -1, -5}, {0, -1, 5}};
    const PixelImage frame = Draw();
    // A horizontal segment from pixel 50 to 149 on the row 19 from the top (screen y 80.5).
    for (int x : {50, 100, 149}) EXPECT_EQ(frame.At(x, 19), kGreen) << x;
    for (int x : {48, 151}) EXPECT_EQ(frame.At(x, 19), kClear) << x;
    // A vertical one at pixel 0 from screen y 0.5 to 30.5.
    for (int y : {99, 85, 69}) EXPECT_EQ(frame.At(0, y), kGreen) << y;
    EXPECT_EQ(frame.At(0, 67), kClear);
    // (0, -1, 5): tan 30 * 5 = 2.887 half-height below the centre by 1, screen y 50 - 50 / 2.887 = 32.7.
    auto litNearCentre = [&](int row) {
        for (int x = 98; x <= 102; ++x)
            if (frame.At(x, row) == kGreen) return true;
        return false;
    };
    EXPECT_TRUE(litNearCentre(99));
    EXPECT_TRUE(litNearCentre(70));
    EXPECT_FALSE(litNearCentre(64));  // the part behind the camera would have come up here, mirrored
    EXPECT_FALSE(litNearCentre(10));
}

TEST_F(CameraLines, WithoutALinePassNothingIsDrawnAndTheCameraSaysSoOnce) {
    std::vector<std::string> errors;
    Debug::SetLogCallback([&](const std::string& m, const std::string&, LogType type) {
        if (type == LogType::Error) errors.push_back(m);
    });
    Camera& camera = Orthographic("Camera", 0);
    auto& painter = camera.gameObject().AddComponent<Painter>();
    painter.setPass = false;
    painter.vertices = {{-5.05f, 3.05f, 0}, {4.95f, 3.05f, 0}};
    PixelImage frame = Draw();
    Debug::ClearLogCallback();
    EXPECT_EQ(frame.At(100, 19), kClear);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SetPass"), std::string::npos);
    // A material without a shader activates nothing.
    EXPECT_FALSE(Material(nullptr).SetPass(0));
    EXPECT_FALSE(Material(Shader::Find("Helper/DrawLines")).SetPass(1));
}
