// bench_ui_frame: one frame of a screen of 500 widgets (images with a sprite, texts, buttons of an image and
// a label, laid out by a grid layout group, the pointer moving over them through the event system) against
// 500 plain SDL_RenderCopy calls of the same textures onto the same rectangles of a same-size software
// surface, measured in the same run; prints the ratio of the medians (goal: at most 1.5x).
#include <SDL.h>
#include <SDL_ttf.h>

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
#include "engine/Input.h"
#include "engine/SceneLoader.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "engine/render/PixelImage.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Widgets.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kWidgets = 500, kFrames = 60, kRounds = 7;

// 25 columns by 20 rows of 48x32 cells: an image, a text, a button (image and label), in turn.
nlohmann::json Screen() {
    nlohmann::json cells = nlohmann::json::array();
    for (int i = 0; i < kWidgets; ++i) {
        nlohmann::json cell = {{"name", "Cell" + std::to_string(i)}, {"rect", true}};
        const std::string label = "W" + std::to_string(i);
        switch (i % 3) {
            case 0:
                cell["components"] = {{{"type", "Image"}, {"fields", {{"sprite", "icon.png"}}}}};
                break;
            case 1:
                cell["components"] = {{{"type", "Text"}, {"fields", {{"text", label}, {"fontSize", 14}}}}};
                break;
            default:
                cell["components"] = {{{"type", "Image"}, {"fields", {{"sprite", "icon.png"}}}},
                                      {{"type", "Button"}}};
                cell["children"] = {
                    {{"name", "Label"},
                     {"rect", true},
                     {"transform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                     {"components",
                      {{{"type", "Text"},
                        {"fields", {{"text", label}, {"fontSize", 12}, {"raycastTarget", false}}}}}}}};
        }
        cells.push_back(cell);
    }
    return {{"objects",
             {{{"name", "EventSystem"},
               {"components", {{{"type", "EventSystem"}}, {{"type", "StandaloneInputModule"}}}}},
              {{"name", "Canvas"},
               {"rect", true},
               {"components",
                {{{"type", "Canvas"}},
                 {{"type", "CanvasScaler"}, {"fields", {{"referenceResolution", {kWidth, kHeight}}}}},
                 {{"type", "GraphicRaycaster"}}}},
               {"children",
                {{{"name", "Grid"},
                  {"rect", true},
                  {"transform", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                  {"components",
                   {{{"type", "GridLayoutGroup"},
                     {"fields",
                      {{"cellSize", {48, 32}},
                       {"spacing", {3, 4}},
                       {"constraint", "FixedColumnCount"},
                       {"constraintCount", 25}}}}}},
                  {"children", cells}}}}}}}};
}

}  // namespace

int main() {
    Engine::Screen::SetResolution(kWidth, kHeight);
    App::RegisterAllComponents();
    IconLookup icon(32);
    Engine::World world;
    Engine::SceneLoader::Load(Screen());
    Engine::Render::UIRenderer renderer(kWidth, kHeight);
    if (!renderer.ok()) return 1;
    int frame = 0;
    auto uiFrame = [&] {
        // The pointer sweeps across the grid, so the event system finds a new target most frames.
        Engine::Input::PointerMove(
            {static_cast<float>((frame * 37) % kWidth), static_cast<float>((frame * 11) % kHeight)});
        world.Step(1.0 / 60);
        Engine::Input::EndFrame();
        renderer.Draw(world);
        ++frame;
    };
    uiFrame();  // the first frame lays out and fills the caches

    // The baseline: the same textures (the icon, each label's text) onto the same rectangles.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* plain = SDL_CreateSoftwareRenderer(surface);
    TTF_Font* font = TTF_OpenFontIndex(Engine::Render::UIRenderer::DefaultFontPath().c_str(), 14, 0);
    if (!plain || !font) return 1;
    auto toTexture = [&](SDL_Surface* s) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(plain, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // as the renderer's picture textures
        SDL_FreeSurface(s);
        return t;
    };
    std::string png = IconPng(32);
    auto decoded = Engine::Render::DecodeImage(std::vector<uint8_t>(png.begin(), png.end()));
    SDL_Texture* iconTexture = toTexture(
        SDL_CreateRGBSurfaceWithFormatFrom(decoded->rgba.data(), 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_RGBA32));
    struct Copy {
        SDL_Texture* texture;
        SDL_Rect rect;
    };
    std::vector<Copy> copies;
    std::vector<SDL_Texture*> owned{iconTexture};
    Engine::GameObject* grid = Engine::GameObject::Find("Canvas/Grid");
    for (int i = 0; i < kWidgets && copies.size() < kWidgets; ++i) {
        Engine::GameObject* cell = grid->children()[static_cast<size_t>(i)];
        Engine::Rect r;
        Engine::UI::ScreenRectOf(*cell, r);
        SDL_Rect rect{static_cast<int>(r.x), kHeight - static_cast<int>(r.y + r.height),
                      static_cast<int>(r.width), static_cast<int>(r.height)};
        if (i % 3 == 1) {
            SDL_Texture* t = toTexture(TTF_RenderUTF8_Blended(font, ("W" + std::to_string(i)).c_str(),
                                                              SDL_Color{255, 255, 255, 255}));
            owned.push_back(t);
            int w = 0, h = 0;
            SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
            // At its own size, centred, as the renderer draws a label.
            copies.push_back({t, {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h}});
        } else {
            copies.push_back({iconTexture, rect});
        }
    }
    auto plainFrame = [&] {
        SDL_SetRenderDrawColor(plain, 0, 0, 0, 255);
        SDL_RenderClear(plain);
        for (const Copy& c : copies) SDL_RenderCopy(plain, c.texture, nullptr, &c.rect);
        SDL_RenderFlush(plain);
    };

    std::vector<double> ui, base;
    for (int round = 0; round < kRounds; ++round) {
        auto time = [](auto&& f) { return MicrosEach(kFrames, f); };
        if (round % 2) {
            ui.push_back(time(uiFrame));
            base.push_back(time(plainFrame));
        } else {
            base.push_back(time(plainFrame));
            ui.push_back(time(uiFrame));
        }
    }
    const double uiMedian = Median(ui), baseMedian = Median(base);
    std::printf("ui frame of %d widgets (events, layout, drawing): %.1f us\n", kWidgets, uiMedian);
    std::printf("%zu plain SDL_RenderCopy calls: %.1f us\n", copies.size(), baseMedian);
    std::printf("ratio: %.2fx (goal <= 1.5x)\n", uiMedian / baseMedian);
    for (SDL_Texture* t : owned) SDL_DestroyTexture(t);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(plain);
    SDL_FreeSurface(surface);
    return 0;
}
