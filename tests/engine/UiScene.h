// A small interface scene for event tests: a 200x100 screen, canvases of that reference size (canvas units
// are pixels), boxes with images, an event system with its input module, and frames with pointer input.
#pragma once

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/InputModule.h"
#include "engine/ui/Widgets.h"

namespace UiTest {

using namespace Engine;

struct UiScene {
    World world;
    explicit UiScene(int width = 200, int height = 100) {
        Screen::SetResolution(width, height);
        Input::Reset();
    }
    ~UiScene() {
        Input::Reset();
        Screen::SetResolution(1280, 720);
    }
    // A canvas the pointer hits through its GraphicRaycaster, unless `raycaster` is false.
    GameObject& Canvas(const std::string& name, int sortingOrder = 0, bool raycaster = true) {
        GameObject& go = GameObject::Create(name, nullptr, true);
        go.AddComponent<UI::Canvas>().sortingOrder = sortingOrder;
        go.AddComponent<UI::CanvasScaler>().referenceResolution = {200, 100};
        if (raycaster) go.AddComponent<UI::GraphicRaycaster>();
        return go;
    }
    // A child around the parent's centre; with an image that is a raycast target unless `image` is false.
    GameObject& Box(const std::string& name, GameObject& parent, Vector2 position, Vector2 size,
                    bool image = true) {
        GameObject& go = GameObject::Create(name, &parent, true);
        go.rectTransform()->SetAnchoredPosition(position);
        go.rectTransform()->SetSizeDelta(size);
        if (image) go.AddComponent<UI::Image>();
        return go;
    }
    EventSystems::EventSystem& Events() {
        GameObject& go = GameObject::Create("EventSystem");
        module = &go.AddComponent<EventSystems::StandaloneInputModule>();
        return go.AddComponent<EventSystems::EventSystem>();
    }
    void Frame() {
        world.Step(1.0 / 60);
        Input::EndFrame();
    }
    void Tap(Vector2 at) {
        Input::PointerDown(0, at);
        Input::PointerUp(0, at);
        Frame();
    }
    void Down(Vector2 at) {
        Input::PointerDown(0, at);
        Frame();
    }
    void Move(Vector2 at) {
        Input::PointerMove(at);
        Frame();
    }
    void Up(Vector2 at) {
        Input::PointerUp(0, at);
        Frame();
    }
    // The name of the topmost hit at a point, "" for none.
    std::string TopmostAt(Vector2 at) {
        std::vector<EventSystems::RaycastResult> hits;
        EventSystems::PointerEventData data;
        data.position = at;
        EventSystems::EventSystem* events = EventSystems::EventSystem::current();
        if (!events) return "(no event system)";
        events->RaycastAll(data, hits);
        return hits.empty() ? "" : hits.front().gameObject->name();
    }
    EventSystems::StandaloneInputModule* module = nullptr;
};

}  // namespace UiTest
