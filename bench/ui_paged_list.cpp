// bench_ui_paged_list: one frame (update and drawing) of a 200-item paged list (RegularScrollRect on a
// horizontal scroll view, items scaled by their distance from the centre) that is settling towards a page
// in every measured frame, against a frame of the same 200 images, where and as large as the list left
// them, with the list's logic switched off (the paged list and its scroll view disabled), measured in the
// same run; prints the ratio of the medians (goal: at most 1.3x).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "IconPicture.h"
#include "Timing.h"
#include "app/Components.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Widgets.h"
#include "ui/RegularScrollRect.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kItems = 200, kFrames = 60, kRounds = 9;
constexpr float kItemSize = 200, kPitch = 240;

// A canvas holding a 1200 x 240 masked strip with a scroll view and the paged list, whose content is a row
// of `kItems` images.
nlohmann::json Canvas(const std::string& name) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < kItems; ++i)
        items.push_back({{"name", "Item" + std::to_string(i)},
                         {"rect", true},
                         {"transform",
                          {{"anchorMin", {0, 0.5}},
                           {"anchorMax", {0, 0.5}},
                           {"sizeDelta", {kItemSize, kItemSize}},
                           {"anchoredPosition", {kPitch * static_cast<float>(i) + kPitch / 2, 0}}}},
                         {"components", {{{"type", "Image"}, {"fields", {{"sprite", "icon.png"}}}}}}});
    nlohmann::json strip = {{"name", "Strip"},
                            {"rect", true},
                            {"transform", {{"sizeDelta", {1200, 240}}}},
                            {"children",
                             {{{"name", "Content"},
                               {"rect", true},
                               {"transform",
                                {{"anchorMin", {0, 0.5}},
                                 {"anchorMax", {0, 0.5}},
                                 {"pivot", {0, 0.5}},
                                 {"sizeDelta", {kPitch * kItems, 240}}}},
                               {"children", items}}}}};
    strip["components"] = {
        {{"type", "RectMask2D"}},
        {{"type", "ScrollRect"},
         {"fields",
          {{"content", name + "/Strip/Content"},
           {"vertical", false},
           {"inertia", false},
           {"movementType", "Clamped"}}}},
        {{"type", "RegularScrollRect"},
         {"fields", {{"scroll", name + "/Strip"}, {"showNum", 5}, {"moveSpeed", 2}, {"sizeScale", 0.6}}}}};
    return {{"name", name},
            {"rect", true},
            {"components",
             {{{"type", "Canvas"}},
              {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {kWidth, kHeight}}}}}}},
            {"children", {strip}}};
}

}  // namespace

int main() {
    Engine::Screen::SetResolution(kWidth, kHeight);
    App::RegisterAllComponents();
    IconLookup icon(64);
    Engine::World world;
    Engine::SceneLoader::Load({{"objects", {Canvas("Paged")}}});
    Engine::GameObject* strip = Engine::GameObject::Find("Paged/Strip");
    auto* list = strip ? strip->GetComponent<RegularScrollRect>() : nullptr;
    auto* scroll = strip ? strip->GetComponent<Engine::UI::ScrollRect>() : nullptr;
    Engine::Render::UIRenderer renderer(kWidth, kHeight);
    if (!list || !scroll || !renderer.ok()) return 1;

    // Every settle that ends starts the next, far away, so each measured frame moves and scales the list.
    int settles = 0;
    list->endEvent.AddListener([&](int page) {
        ++settles;
        list->SetScrollIndex((page + 37) % (kItems - 5), false);
    });
    auto frame = [&] {
        world.Step(1.0 / 60);
        renderer.Draw(world);
    };
    // The list's logic on (settling) or off (the images stay where the list left them).
    auto logic = [&](bool on) {
        list->SetEnabled(on);
        scroll->SetEnabled(on);
        frame();
    };
    frame();  // the first frame lays out and fills the caches
    list->SetScrollIndex(40, false);
    frame();

    std::vector<double> listTimes, plainTimes;
    auto time = [&] { return MicrosEach(kFrames, frame); };
    int settling = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto measureList = [&] {
            logic(true);
            int before = settles;
            listTimes.push_back(time());
            settling += settles - before;
        };
        auto measurePlain = [&] {
            logic(false);
            plainTimes.push_back(time());
        };
        if (round % 2) {
            measureList();
            measurePlain();
        } else {
            measurePlain();
            measureList();
        }
    }
    const double listMedian = Median(listTimes), plainMedian = Median(plainTimes);
    const double ratio = listMedian / plainMedian;
    std::printf("paged list of %d items settling (update, scaling, drawing): %.1f us a frame (%d settles)\n",
                kItems, listMedian, settling);
    std::printf("the same %d images with the list switched off: %.1f us a frame\n", kItems, plainMedian);
    std::printf("ratio: %.2fx (goal <= 1.3x: %s)\n", ratio, ratio <= 1.3 ? "met" : "missed");
    return 0;
}
