// The immediate-mode interface pass, headless: when it runs, what it draws over the canvases, and how the
// engine's input reaches its controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/ComponentHooks.h"
#include "engine/GameObject.h"
#include "engine/GuiPass.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/render/Gui.h"
#include "engine/render/GuiFrame.h"
#include "engine/render/ScreenCapture.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

class Drawing : public Component {
public:
    std::string TypeName() const override { return "Drawing"; }
    void OnGUI() override {
        ++passes;
        if (draw) draw();
    }
    std::function<void()> draw;
    int passes = 0;
};

class Plain : public Component {
public:
    std::string TypeName() const override { return "Plain"; }
    void Update() override {}
};

class GuiPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        Screen::SetResolution(400, 300);
        InstallGuiPass();
    }
    void TearDown() override {
        ScreenCapture::Release();
        UninstallGuiPass();
        Input::Reset();
    }
    static void Frame(World& world) {
        world.Step(1.0 / 60);
        Input::EndFrame();
    }
};

bool IsRed(Color32 c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}

// Drawn glyphs, not the solid boxes of glyphs drawn without their font texture: red covers well under
// two thirds of the box around the red pixels.
void ExpectGlyphs(const PixelImage& frame) {
    int x0 = frame.width, y0 = frame.height, x1 = -1, y1 = -1, red = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (IsRed(frame.At(x, y))) {
                ++red;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    ASSERT_GT(red, 50);
    EXPECT_LT(red * 3, (x1 - x0 + 1) * (y1 - y0 + 1) * 2);
}

int CountIn(const PixelImage& frame, int x0, int y0, int x1, int y1, bool (*test)(Color32)) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(frame.At(x, y));
    return n;
}

TEST(GuiHooks, OnlyClassesWithOnGuiJoinThePass) {
    EXPECT_TRUE(HooksOf<Drawing>() & HookBit(Hook::GUI));
    EXPECT_FALSE(HooksOf<Plain>() & HookBit(Hook::GUI));
}

TEST_F(GuiPassTest, RunsEveryFrameWhileAComponentWithOnGuiIsActive) {
    World world;
    GameObject& go = GameObject::Create("Gui");
    auto& drawing = go.AddComponent<Drawing>();
    GameObject::Create("Other").AddComponent<Plain>();
    Frame(world);
    Frame(world);
    EXPECT_EQ(drawing.passes, 2);
    EXPECT_TRUE(GuiFrame::Instance().hasDrawing());
    go.SetActive(false);
    Frame(world);
    EXPECT_EQ(drawing.passes, 2);
    EXPECT_FALSE(GuiFrame::Instance().hasDrawing());  // nothing of the last pass stays on the screen
}

TEST_F(GuiPassTest, NoComponentWithOnGuiMakesNoInterfaceFrame) {
    World world;
    GameObject::Create("Other").AddComponent<Plain>();
    Frame(world);
    EXPECT_FALSE(GuiFrame::Exists());
}

TEST_F(GuiPassTest, AWindowAndARedLabelAreDrawnOverTheFrameAtTheirPixels) {
    World world;
    auto& drawing = GameObject::Create("Gui").AddComponent<Drawing>();
    Rect placed;
    drawing.draw = [&] {
        placed = GUI::Window(7, Rect{40, 30, 200, 150}, "Test", [] {
            GUI::Label("red text", Color{1, 0, 0, 1}, 26);
        });
    };
    Frame(world);
    Frame(world);  // a size first asked for is loaded for the next pass
    EXPECT_EQ(placed, (Rect{40, 30, 200, 150}));
    PixelImage frame = ScreenCapture::ReadPixels();
    ASSERT_EQ(frame.width, 400);
    // Outside the window the frame is the canvases' (none: the clear colour).
    EXPECT_EQ(frame.At(10, 10), UIRenderer::ClearColor);
    EXPECT_EQ(frame.At(300, 250), UIRenderer::ClearColor);
    // The window's title strip is coloured across its width, its inside is not the clear colour.
    Color32 title = frame.At(140, 35);
    EXPECT_NE(title, UIRenderer::ClearColor);
    EXPECT_GT(CountIn(frame, 40, 30, 240, 180, [](Color32 c) { return c != UIRenderer::ClearColor; }),
              200 * 150 / 2);
    // The red text sits in the window below its title, and nowhere else.
    EXPECT_GT(CountIn(frame, 40, 50, 240, 100, IsRed), 50);
    EXPECT_EQ(CountIn(frame, 0, 0, 400, 30, IsRed), 0);
    EXPECT_EQ(CountIn(frame, 0, 180, 400, 300, IsRed), 0);
    ExpectGlyphs(frame);
    // The same pass drawn again onto a new screen of another size still has its font.
    Screen::SetResolution(500, 300);
    PixelImage wider = ScreenCapture::ReadPixels();
    ASSERT_EQ(wider.width, 500);
    ExpectGlyphs(wider);
    EXPECT_EQ(CountIn(wider, 40, 50, 240, 100, IsRed), CountIn(frame, 40, 50, 240, 100, IsRed));
}

TEST_F(GuiPassTest, ATapFromTheEngineInputClicksAButton) {
    World world;
    auto& drawing = GameObject::Create("Gui").AddComponent<Drawing>();
    int clicks = 0;
    drawing.draw = [&] {
        GUI::Window(1, Rect{0, 0, 400, 300}, "Buttons", [&] {
            if (GUI::Button("Press me", 40)) ++clicks;
        });
    };
    Frame(world);
    Frame(world);
    EXPECT_EQ(clicks, 0);
    // The button sits under the title strip at the window's left: about (20, 45) from the top left, which
    // the engine counts from the bottom left.
    Vector2 at{20, 300 - 45};
    Input::PointerMove(at);
    Frame(world);
    Input::PointerDown(0, at);
    Input::PointerUp(0, at);
    Frame(world);
    Frame(world);
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuiPassTest, AnOnGuiThatThrowsInsideAWindowLeavesTheNextPassWhole) {
    World world;
    auto& drawing = GameObject::Create("Gui").AddComponent<Drawing>();
    bool fail = true;
    int drawn = 0;
    drawing.draw = [&] {
        GUI::Window(3, Rect{0, 0, 200, 100}, "Throws", [&] {
            if (fail) throw std::runtime_error("broken OnGUI");
            GUI::Label("fine");
            ++drawn;
        });
    };
    Frame(world);  // the world logs the exception; the pass closes what was left open
    fail = false;
    Frame(world);
    Frame(world);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(ScreenCapture::ReadPixels().width, 400);
}

}  // namespace
