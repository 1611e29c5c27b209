// Interface primitives as scene files make them: a slider laying out its fill, a button's listeners, the
// event system's parts named in a scene.
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Widgets.h"

using namespace Engine;

namespace {

// Checks sliders, buttons and scene-loaded widgets without drawing a frame. Widgets built in code
// are driven through SetValue and Press. Those named in JSON need RegisterWidgetComponents before
// the load, so that their type names are known; the tests then find the objects by path and
// compare them with the JSON.
TEST(Slider, StretchesItsFillFromTheLeftEdgeToTheValue) {
    World world;
    GameObject& bar = GameObject::Create("Bar", nullptr, true);
    auto& slider = bar.AddComponent<UI::Slider>();
    RectTransform& fill = *GameObject::Create("Fill", &bar, true).rectTransform();
    // With no extra size the fill covers exactly the part between its anchors, so the anchors
    // alone set its width.
    fill.SetSizeDelta({0, 0});
    slider.fillRect = &fill;
    slider.maxValue = 4;
    // 1 / 4 = 0.25 becomes the right anchor, while the left one stays at 0.
    slider.SetValue(1);
    EXPECT_EQ(fill.anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(fill.anchorMax(), (Vector2{0.25f, 1}));
    // The same value under a new maximum still moves the fill.
    slider.maxValue = 2;
    // 1 / 2 = 0.5; returning early because the value is unchanged would leave the fill at 0.25.
    slider.SetValue(1);
    EXPECT_EQ(fill.anchorMax(), (Vector2{0.5f, 1}));
    slider.SetValue(7);  // clamped
    EXPECT_EQ(fill.anchorMax(), (Vector2{1, 1}));
}

TEST(Slider, ASceneNamesItsFillAndValue) {
    UI::RegisterWidgetComponents();
    World world;
    // The slider names a child that comes later in the text, so the reference has to be resolved
    // once the child exists.
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [{"name": "Bar", "rect": true,
        "components": [{"type": "Slider", "fields": {"fillRect": "Bar/Fill", "maxValue": 10, "value": 3}}],
        "children": [{"name": "Fill", "rect": true, "components": [{"type": "Image"}]}]}]})"));
    GameObject* fill = GameObject::Find("Bar/Fill");
    ASSERT_NE(fill, nullptr);
    // 3 / 10 = 0.3, with no SetValue call or world step: loading alone must lay out the fill.
    EXPECT_NEAR(fill->rectTransform()->anchorMax().x, 0.3f, 1e-6);
}

TEST(Button, CallsItsListenersInOrderAndChangesCountFromTheNextClick) {
    World world;
    auto& button = GameObject::Create("Button", nullptr, true).AddComponent<UI::Button>();
    std::vector<int> calls;
    button.onClick.AddListener([&] {
        calls.push_back(1);
        // Added while the listeners are being called, so this one must wait for the next click:
        // the first Press gives 1, 2 and not 1, 2, 3.
        button.onClick.AddListener([&] { calls.push_back(3); });
    });
    button.onClick.AddListener([&] { calls.push_back(2); });
    button.Press();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    calls.clear();
    // This also drops the listener added during the click, so the second Press calls nothing.
    button.onClick.RemoveAllListeners();
    button.Press();
    EXPECT_TRUE(calls.empty());
}

TEST(Widgets, SceneFilesNameTheRawImageButtonRaycasterAndEventSystem) {
    UI::RegisterWidgetComponents();
    World world;
    SceneLoader::Load(nlohmann::json::parse(R"({"objects": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Canvas", "rect": true, "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}],
         "children": [{"name": "Bg", "rect": true, "components": [{"type": "RawImage",
                       "fields": {"color": [1, 1, 1, 0.5], "raycastTarget": false}}]},
                      {"name": "Ok", "rect": true, "components": [{"type": "Image"},
                       {"type": "Button", "fields": {"interactable": false}}]}]}]})"));
    // No frame has run, so loading alone must make this the current event system.
    EXPECT_EQ(EventSystems::EventSystem::current(),
              GameObject::Find("EventSystem")->GetComponent<EventSystems::EventSystem>());
    EXPECT_NE(GameObject::Find("Canvas")->GetComponent<UI::GraphicRaycaster>(), nullptr);
    auto* bg = GameObject::Find("Canvas/Bg")->GetComponent<UI::RawImage>();
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->raycastTarget);
    EXPECT_FLOAT_EQ(bg->color.a, 0.5f);
    EXPECT_FALSE(GameObject::Find("Canvas/Ok")->GetComponent<UI::Button>()->interactable);
}

}  // namespace
