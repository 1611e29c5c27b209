// What the controls look like after the pointer used them: a slider pressed at 75% is filled to 75%, and a
// toggle's check mark shows only while it is on.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/render/TestPictures.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

using RenderTest::kBlue;
using RenderTest::kRed;

struct Screen200x100 {
    World world;
    GameObject* canvas = nullptr;
    Screen200x100() {
        Screen::SetResolution(200, 100);
        Input::Reset();
        GameObject& es = GameObject::Create("EventSystem");
        es.AddComponent<EventSystems::StandaloneInputModule>();
        es.AddComponent<EventSystems::EventSystem>();
        canvas = &GameObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<UI::Canvas>();
        canvas->AddComponent<UI::CanvasScaler>().referenceResolution = {200, 100};
        canvas->AddComponent<UI::GraphicRaycaster>();
    }
    ~Screen200x100() {
        Input::Reset();
        Screen::SetResolution(1280, 720);
    }
    GameObject& Child(const std::string& name, GameObject& parent, Vector2 position, Vector2 size,
                      Color colour) {
        GameObject& go = GameObject::Create(name, &parent, true);
        go.rectTransform()->SetAnchoredPosition(position);
        go.rectTransform()->SetSizeDelta(size);
        go.AddComponent<UI::Image>().color = colour;
        return go;
    }
    void Tap(Vector2 at) {
        Input::PointerDown(0, at);
        Input::PointerUp(0, at);
        world.Step(1.0 / 60);
        Input::EndFrame();
    }
    PixelImage Draw() {
        UIRenderer renderer(200, 100);
        renderer.Draw(world);
        return renderer.ReadPixels();
    }
};

TEST(ControlPixels, ASliderPressedAtThreeQuartersIsFilledToThreeQuarters) {
    Screen200x100 s;
    // The slider covers x 50..150 and y 45..55 (rows 45..54 from the top); its fill is stretched to the
    // value.
    GameObject& slider = s.Child("Slider", *s.canvas, {0, 0}, {100, 10}, {0, 0, 1, 1});
    GameObject& fill = s.Child("Fill", slider, {0, 0}, {0, 0}, {1, 0, 0, 1});
    auto& control = slider.AddComponent<UI::Slider>();
    control.fillRect = fill.rectTransform();
    control.UpdateVisuals();
    s.Tap({125, 50});
    PixelImage frame = s.Draw();
    EXPECT_EQ(frame.At(50, 50), kRed);
    EXPECT_EQ(frame.At(124, 50), kRed);  // the last filled column
    EXPECT_EQ(frame.At(125, 50), kBlue);
    EXPECT_EQ(frame.At(149, 50), kBlue);
}

TEST(ControlPixels, AToggleShowsItsCheckMarkOnlyWhileOn) {
    Screen200x100 s;
    GameObject& box = s.Child("Toggle", *s.canvas, {0, 0}, {40, 40}, {0, 0, 1, 1});
    GameObject& check = s.Child("Check", box, {0, 0}, {20, 20}, {1, 0, 0, 1});
    auto& toggle = box.AddComponent<UI::Toggle>();
    toggle.graphic = check.GetComponent<UI::Image>();
    s.world.Step(1.0 / 60);  // its first frame shows the state it starts in: off
    EXPECT_EQ(s.Draw().At(100, 50), kBlue);
    s.Tap({100, 50});  // on the check mark: hidden, it still takes the tap for its toggle
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(s.Draw().At(100, 50), kRed);
    s.Tap({85, 50});
    EXPECT_FALSE(toggle.isOn());
    EXPECT_EQ(s.Draw().At(100, 50), kBlue);
}

}  // namespace
