// A two-bone rig drawn headless at a keyed time: each slot's picture centred on its bone, turned and scaled
// through the parent chain, tinted by the slot's keyed colour and the graphic's colour; against a golden
// picture and single pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/GameObject.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/render/Golden.h"
#include "engine/render/PixelImage.h"
#include "engine/render/TestPictures.h"
#include "engine/render/UIRenderer.h"
#include "engine/rig/RigGraphic.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;
using RenderTest::Near;
using TestSupport::MatchesGolden;

namespace {

// The upper arm (red, 30x10) sits on "upper", 40 left of the pivot; the hand (a green 16x16 square) on
// "hand", 40 along it. "bend" turns the upper arm 0 to 90 degrees, grows the hand 1 to 2 and fades it out
// over a second.
const char* kArm = R"({
  "bones": [{"name": "upper", "x": -40}, {"name": "hand", "parent": "upper", "x": 40}],
  "slots": [{"name": "upper", "bone": "upper", "attachment": "white.png", "color": [1, 0, 0], "width": 30, "height": 10},
            {"name": "hand", "bone": "hand", "attachment": "white.png", "color": [0, 1, 0], "width": 16, "height": 16}],
  "animations": {"bend": {"duration": 1,
    "bones": {"upper": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]},
              "hand": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 2, "y": 2}]}},
    "slots": {"hand": {"color": [{"time": 0, "color": [0, 1, 0, 1]}, {"time": 1, "color": [0, 1, 0, 0]}]}}}}
})";

std::unique_ptr<Texture> WhiteTexture() {
    PixelImage picture(8, 8);
    std::fill(picture.rgba.begin(), picture.rgba.end(), uint8_t{255});
    std::vector<uint8_t> png = EncodePng(picture);
    return std::make_unique<Texture>("white.png", std::string(png.begin(), png.end()), 8, 8);
}

struct RigScreen {
    std::unique_ptr<Texture> white = WhiteTexture();
    std::unique_ptr<Asset> document = MakeAsset("arm.rig.json", AssetKind::Text, kArm);
    World world;
    GameObject& canvas = RenderTest::Canvas200x100();
    UIRenderer renderer{200, 100};
    Rig::RigGraphic* rig = nullptr;

    RigScreen() {
        UI::SetPictureLookup([this](const std::string& name) -> Asset* {
            return name == "white.png" ? white.get() : nullptr;
        });
        Rig::SetRigDataLookup([this](const std::string& name) -> Asset* {
            return name == "arm.rig.json" ? document.get() : nullptr;
        });
        GameObject& go = GameObject::Create("Arm", &canvas, true);  // its pivot at the screen's centre
        rig = &go.AddComponent<Rig::RigGraphic>();
        rig->SetRigDataName("arm.rig.json");
    }
    ~RigScreen() {
        UI::SetPictureLookup(nullptr);
        Rig::SetRigDataLookup(nullptr);
    }
    PixelImage Draw() {
        renderer.Draw(world);
        return renderer.ReadPixels();
    }
};

// Screen pixels (y down) of a point of the canvas given around its centre, y up.
Color32 At(const PixelImage& frame, float x, float y) {
    return frame.At(static_cast<int>(std::lround(100 + x)), static_cast<int>(std::lround(50 - y)));
}

}  // namespace

TEST(RigGraphicPixels, SetupPoseShowsEachPictureOnItsBone) {
    RigScreen s;
    PixelImage frame = s.Draw();
    EXPECT_TRUE(Near(At(frame, -40, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(frame, -26, 4), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(frame, 0, 0), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(At(frame, 7, 7), {0, 255, 0, 255}));
    EXPECT_EQ(At(frame, -40, 7), UIRenderer::ClearColor);
    EXPECT_EQ(At(frame, 10, 0), UIRenderer::ClearColor);
}

TEST(RigGraphicPixels, PosedTwoBoneRigAtAKeyedTime) {
    RigScreen s;
    s.rig->color = {1, 1, 1, 1};
    ASSERT_NE(s.rig->animationState().SetAnimation(0, "bend", false), nullptr);
    s.world.Step(0.5);  // the upper arm at 45 degrees, the hand 1.5 times as large and half faded
    PixelImage frame = s.Draw();
    EXPECT_TRUE(
        MatchesGolden(frame, "rig_two_bones", 8, 40));  // edges of turned pictures may differ a little

    const float r = 40 / std::sqrt(2.0f);  // the hand's bone: 40 along the upper arm at 45 degrees
    EXPECT_TRUE(Near(At(frame, -40, 0), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(At(frame, -40 + 10, 10), {255, 0, 0, 255}));  // along the turned arm
    EXPECT_EQ(At(frame, -40 + 10, -10), UIRenderer::ClearColor);   // across it
    EXPECT_TRUE(Near(At(frame, -40 + r, r), {0, 128, 0, 255}));    // half faded over black
    // The hand is a square turned 45 degrees, 24 wide: its tips reach 16.97 along the axes, its corners
    // of an upright square (11, 11) are not covered.
    EXPECT_TRUE(Near(At(frame, -40 + r, r + 15), {0, 128, 0, 255}));
    EXPECT_EQ(At(frame, -40 + r + 11, r + 11), UIRenderer::ClearColor);
    EXPECT_EQ(At(frame, 0, 0), UIRenderer::ClearColor);  // where the setup pose had the hand
}

TEST(RigGraphicPixels, GraphicColourAndGroupAlphaTintEverySlot) {
    RigScreen s;
    s.rig->color = {1, 1, 1, 0.5f};
    PixelImage frame = s.Draw();
    EXPECT_TRUE(Near(At(frame, -40, 0), {128, 0, 0, 255}));
    EXPECT_TRUE(Near(At(frame, 0, 0), {0, 128, 0, 255}));
    s.rig->color = {0, 0, 1, 1};  // blue times red and green is black
    frame = s.Draw();
    EXPECT_TRUE(Near(At(frame, -40, 0), UIRenderer::ClearColor));
    s.rig->color = {1, 1, 1, 1};
    s.canvas.AddComponent<UI::CanvasGroup>().alpha = 0.5f;
    frame = s.Draw();
    EXPECT_TRUE(Near(At(frame, 0, 0), {0, 128, 0, 255}));
}

TEST(RigGraphicPixels, SlotWithoutAPictureButWithASizeIsABoxOfItsColour) {
    RigScreen s;
    // A 20x10 box turned 90 degrees with its bone: 10 wide and 20 tall on the screen.
    ASSERT_TRUE(
        s.rig->SetRigDocument(nlohmann::json::parse(R"({"bones": [{"name": "b", "x": 30, "rotation": 90}],
        "slots": [{"name": "box", "bone": "b", "color": [0, 0, 1, 1], "width": 20, "height": 10},
                  {"name": "empty", "bone": "b"}]})")));
    PixelImage frame = s.Draw();
    EXPECT_TRUE(Near(At(frame, 30, 8), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(At(frame, 33, -8), {0, 0, 255, 255}));
    EXPECT_EQ(At(frame, 38, 0), UIRenderer::ClearColor);
    EXPECT_EQ(At(frame, 30, 12), UIRenderer::ClearColor);
}
