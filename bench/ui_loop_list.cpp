// bench_ui_loop_list: one frame (update and drawing) of a recycling list (LoopScrollRect) of 100 cells and
// of one of 10 000 cells, each scrolled by the same distance every frame so cells are handed on and filled
// again in every frame, measured in the same run; prints the ratio of the medians (goal: within 1.1x of
// each other).
#include <algorithm>
#include <chrono>
#include <cmath>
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
#include "ui/LoopScrollRect.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 60, kRounds = 9;
constexpr float kViewHeight = 600, kCellHeight = 100, kStep = 37;

// A canvas with a 400 x 600 masked view over a list of `count` cells: an image with an icon beside a
// coloured bar, copies of the view's inactive "Cell".
nlohmann::json Canvas(const std::string& name, int count) {
    nlohmann::json cell = {{"name", "Cell"},
                           {"rect", true},
                           {"active", false},
                           {"transform", {{"sizeDelta", {400, kCellHeight}}}},
                           {"components", {{{"type", "Image"}, {"fields", {{"color", {0.2, 0.3, 0.4, 1}}}}}}},
                           {"children",
                            {{{"name", "Icon"},
                              {"rect", true},
                              {"transform",
                               {{"anchorMin", {0, 0.5}},
                                {"anchorMax", {0, 0.5}},
                                {"sizeDelta", {80, 80}},
                                {"anchoredPosition", {50, 0}}}},
                              {"components", {{{"type", "Image"}, {"fields", {{"sprite", "icon.png"}}}}}}}}}};
    nlohmann::json view = {
        {"name", "View"},
        {"rect", true},
        {"transform", {{"sizeDelta", {400, kViewHeight}}}},
        {"components",
         {{{"type", "RectMask2D"}},
          {{"type", "LoopScrollRect"},
           {"fields",
            {{"content", name + "/View/Content"},
             {"horizontal", false},
             {"inertia", false},
             {"movementType", "Clamped"},
             {"prefabSource", {{"prefab", name + "/View/Cell"}}},
             {"totalCount", count}}}}}},
        {"children",
         {{{"name", "Content"},
           {"rect", true},
           {"transform",
            {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0, 1}}, {"sizeDelta", {0, 0}}}}},
          cell}}};
    return {{"name", name},
            {"rect", true},
            {"components",
             {{{"type", "Canvas"}},
              {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {kWidth, kHeight}}}}}}},
            {"children", {view}}};
}

// One list and the way it is scrolled: down by kStep a frame, back up from the end.
struct Scrolled {
    Engine::GameObject* canvas = nullptr;
    LoopScrollRect* list = nullptr;
    float direction = 1;
    int filled = 0;

    void Move() {
        Engine::RectTransform* content = list->content.get();
        const float end = content->rect().height - kViewHeight;
        float y = content->anchoredPosition().y + direction * kStep;
        if (y > end || y < 0) {
            direction = -direction;
            y = std::clamp(y, 0.0f, end);
        }
        content->SetAnchoredPosition({0, y});
    }
};

}  // namespace

int main() {
    Engine::Screen::SetResolution(kWidth, kHeight);
    App::RegisterAllComponents();
    IconLookup icon(32);
    Engine::World world;
    Engine::SceneLoader::Load({{"objects", {Canvas("Short", 100), Canvas("Long", 10000)}}});
    Engine::Render::UIRenderer renderer(kWidth, kHeight);
    if (!renderer.ok()) return 1;
    Scrolled lists[2];
    const char* names[2] = {"Short", "Long"};
    for (int i = 0; i < 2; ++i) {
        lists[i].canvas = Engine::GameObject::Find(names[i]);
        lists[i].list =
            Engine::GameObject::Find(std::string(names[i]) + "/View")->GetComponent<LoopScrollRect>();
        if (!lists[i].canvas || !lists[i].list) return 1;
        Scrolled& s = lists[i];
        // Each cell coming into view is coloured by its index, as a script would fill it.
        s.list->onUpdateItem = [&s](Engine::Transform& cell, int index) {
            ++s.filled;
            if (auto* image = cell.gameObject().GetComponent<Engine::UI::Image>())
                image->color = {static_cast<float>(index % 7) / 7, 0.3f, static_cast<float>(index % 5) / 5,
                                1};
        };
        s.list->RefillCells(0);
    }
    Scrolled* shown = nullptr;
    auto show = [&](Scrolled& s) {
        for (Scrolled& other : lists) other.canvas->SetActive(&other == &s);
        shown = &s;
        world.Step(1.0 / 60);  // the first frame after a switch lays out and fills the caches
        renderer.Draw(world);
    };
    auto frame = [&] {
        shown->Move();
        world.Step(1.0 / 60);
        renderer.Draw(world);
    };
    show(lists[0]);
    show(lists[1]);

    std::vector<double> times[2];
    auto measure = [&](int i) {
        show(lists[i]);
        times[i].push_back(MicrosEach(kFrames, frame));
    };
    for (int round = 0; round < kRounds; ++round) {
        measure(round % 2);
        measure(1 - round % 2);
    }
    const double shortMedian = Median(times[0]), longMedian = Median(times[1]);
    const double ratio = longMedian / shortMedian;
    for (int i = 0; i < 2; ++i)
        std::printf("recycling list of %d cells: %.1f us a frame (%zu cell objects, %d fills)\n",
                    lists[i].list->totalCount, i ? longMedian : shortMedian,
                    lists[i].list->content->gameObject().children().size(), lists[i].filled);
    const double spread = std::max(ratio, 1 / ratio);
    std::printf("ratio 10000 / 100 cells: %.2fx (goal within 1.1x: %s)\n", ratio,
                spread <= 1.1 ? "met" : "missed");
    return 0;
}
