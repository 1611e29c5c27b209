// The screen's one canvas order: for a table of overlapping overlay and camera canvases, the colour drawn at
// a point is the colour of the graphic the event system finds topmost there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Widgets.h"

using namespace Engine;
using namespace Engine::Render;

namespace {

struct CanvasSetup {
    // Zero or more makes the test create a camera of that depth for the canvas, so a case can't
    // describe a camera with a negative depth.
    int cameraDepth;  // -1: an overlay
    int sortingOrder;
    Color colour;
};

struct OrderCase {
    const char* name;
    std::vector<CanvasSetup> canvases;  // in scene order
    // An index into canvases and equally into the images built from them, as both keep scene
    // order.
    size_t topmost;                     // the canvas seen and hit
};

// Fully opaque, so the pixel read back is one canvas's colour and not a blend with those below.
const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};

TEST(CanvasOrder, WhatIsDrawnOnTopIsWhatThePointerHits) {
    // In "mixed", the overlays (orders 2 and 1) lie over both cameras despite the first one's
    // order of 50, and 2 beats 1, so index 1, green, is expected.
    const OrderCase cases[] = {
        {"overlays by sortingOrder", {{-1, 5, kRed}, {-1, -1, kGreen}}, 0},
        {"equal orders: the later in the scene", {{-1, 0, kRed}, {-1, 0, kGreen}}, 1},
        {"camera canvases by depth, not sortingOrder", {{1, 0, kRed}, {0, 9, kGreen}}, 0},
        {"an overlay over every camera canvas", {{-1, -5, kBlue}, {3, 100, kRed}}, 0},
        {"mixed", {{0, 50, kRed}, {-1, 2, kGreen}, {2, -3, kBlue}, {-1, 1, kWhite}}, 1},
    };
    const int width = 200, height = 100;
    Screen::SetResolution(width, height);
    for (const OrderCase& c : cases) {
        // Made anew for each case, so canvases of an earlier case add no hits or pixels to this
        // one.
        World world;
        GameObject::Create("EventSystem").AddComponent<EventSystems::EventSystem>();
        std::vector<GameObject*> images;
        for (size_t i = 0; i < c.canvases.size(); ++i) {
            const CanvasSetup& setup = c.canvases[i];
            GameObject& root = GameObject::Create("Canvas" + std::to_string(i), nullptr, true);
            auto& canvas = root.AddComponent<UI::Canvas>();
            canvas.sortingOrder = setup.sortingOrder;
            if (setup.cameraDepth >= 0) {
                auto& camera = GameObject::Create("Camera" + std::to_string(i)).AddComponent<Camera>();
                camera.depth = static_cast<float>(setup.cameraDepth);
                canvas.renderMode = UI::RenderMode::ScreenSpaceCamera;
                canvas.worldCamera = &camera;
                // The same for every camera canvas, so plane distance can't be what decides
                // between them.
                canvas.planeDistance = 10;
            }
            root.AddComponent<UI::GraphicRaycaster>();
            GameObject& cover = GameObject::Create("Cover" + std::to_string(i), &root, true);
            cover.rectTransform()->SetAnchorMin({0, 0});
            cover.rectTransform()->SetAnchorMax({1, 1});
            // With stretched anchors this leaves the cover 20 units smaller each way, 180x80 on a
            // 200x100 overlay, so all covers still overlap at the screen's centre.
            cover.rectTransform()->SetSizeDelta({-20, -20});
            cover.AddComponent<UI::Image>().color = setup.colour;
            images.push_back(&cover);
        }
        UIRenderer renderer(width, height);
        renderer.Draw(world);
        const Color32 drawn = renderer.ReadPixels().At(width / 2, height / 2);

        EventSystems::PointerEventData data;
        data.position = {width / 2.0f, height / 2.0f};
        std::vector<EventSystems::RaycastResult> hits;
        EventSystems::EventSystem::current()->RaycastAll(data, hits);
        // Every canvas must report its cover, including the hidden ones; this also guards the
        // hits[0] below.
        ASSERT_EQ(hits.size(), c.canvases.size()) << c.name;
        EXPECT_EQ(hits[0].gameObject, images[c.topmost]) << c.name;
        EXPECT_EQ(drawn, ToColor32(c.canvases[c.topmost].colour)) << c.name;
    }
    // The resolution is static state that outlives the test, so it is set back for those that
    // follow.
    Screen::SetResolution(1280, 720);
}

}  // namespace
