// The interface renderer: canvas layout, draw order and the drawing of images, sliders and texts.
#include "engine/render/UIRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/RectLayout.h"
#include "engine/render/TextCache.h"
#include "engine/ui/Widgets.h"

namespace Engine::Render {
namespace {

// The surface's own format is the one textures from SDL2_ttf come in, so blits need no conversion.
constexpr Uint32 kSurfaceFormat = SDL_PIXELFORMAT_ARGB8888;

bool HasChildImages(const GameObject& object) {
    for (const GameObject* child : object.children())
        if (child->GetComponentInChildren<UI::Image>(true)) return true;
    return false;
}

}  // namespace

Color32 ToColor32(const Color& c) {
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

std::string UIRenderer::DefaultFontPath() {
    return VANTRA_UI_FONT;
}

UIRenderer::UIRenderer(int width, int height, std::string fontPath)
    : _width(std::max(width, 1)), _height(std::max(height, 1)) {
    _surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, kSurfaceFormat);
    if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) Debug::LogError(std::string("cannot create the off-screen renderer: ") + SDL_GetError());
    _texts =
        std::make_unique<TextCache>(_renderer, _libraries.fontsReady() ? std::move(fontPath) : std::string());
}

UIRenderer::~UIRenderer() {
    _texts.reset();  // its textures belong to the renderer
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

void UIRenderer::Draw(const World& world) {
    Draw(world.roots());
}

void UIRenderer::Draw(const std::vector<GameObject*>& roots) {
    if (!_renderer) return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, ClearColor.r, ClearColor.g, ClearColor.b, ClearColor.a);
    SDL_RenderClear(_renderer);

    std::vector<std::pair<const GameObject*, const UI::Canvas*>> canvases;
    for (const GameObject* root : roots) {
        if (!root->activeSelf()) continue;
        auto* canvas = root->GetComponent<UI::Canvas>();
        if (canvas && canvas->enabled()) canvases.emplace_back(root, canvas);
    }
    std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
        return a.second->sortingOrder < b.second->sortingOrder;
    });

    Vector2 screen{static_cast<float>(_width), static_cast<float>(_height)};
    for (const auto& [root, canvas] : canvases) {
        float scale = 1;
        auto* scaler = root->GetComponent<UI::CanvasScaler>();
        if (scaler && scaler->enabled())
            scale = CanvasScaleFactor(screen, scaler->referenceResolution, scaler->matchWidthOrHeight);
        // A screen-space canvas is as large as the screen, measured in its own (scaled) units.
        Rect canvasRect{0, 0, screen.x / scale, screen.y / scale};
        DrawObject(*root, canvasRect, scale);
    }
    SDL_RenderFlush(_renderer);  // queued drawing reaches the surface before anyone reads it
    _texts->EndFrame();
}

void UIRenderer::DrawObject(const GameObject& object, const Rect& rect, float scale) {
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        if (auto* image = dynamic_cast<const UI::Image*>(component.get())) {
            // A picture by sprite name is not drawn yet: the image shows its colour.
            FillRect(rect, scale, ToColor32(image->color));
        } else if (auto* slider = dynamic_cast<const UI::Slider*>(component.get())) {
            if (HasChildImages(object)) continue;  // the scene draws this slider with images of its own
            FillRect(rect, scale, BarBackground);
            Rect fill = rect;
            fill.width = rect.width * std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
            FillRect(fill, scale, BarFill);
        } else if (auto* text = dynamic_cast<const UI::Text*>(component.get())) {
            PixelRect box = ToPixels(rect, scale, _height);
            TextKey key{text->text, static_cast<int>(std::lround(text->fontSize * scale)),
                        ToColor32(text->color), std::max(box.width, 0)};
            if (key.colour.a == 0) continue;
            const TextCache::Drawn* drawn = _texts->Get(key);
            if (!drawn) continue;
            SDL_Rect dst{box.x + (box.width - drawn->width) / 2, box.y + (box.height - drawn->height) / 2,
                         drawn->width, drawn->height};
            SDL_RenderCopy(_renderer, drawn->texture, nullptr, &dst);
        }
    }
    for (const GameObject* child : object.children()) {
        if (!child->activeSelf()) continue;
        const RectTransform* rt = child->rectTransform();
        // An object without a RectTransform takes its parent's rectangle.
        DrawObject(*child, rt ? LayoutRect(rect, *rt) : rect, scale);
    }
}

void UIRenderer::FillRect(const Rect& rect, float scale, Color32 c) {
    if (c.a == 0) return;
    PixelRect p = ToPixels(rect, scale, _height);
    if (p.width <= 0 || p.height <= 0) return;
    SDL_Rect r{p.x, p.y, p.width, p.height};
    SDL_SetRenderDrawBlendMode(_renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(_renderer, &r);
}

PixelImage UIRenderer::ReadPixels() const {
    PixelImage image(_width, _height);
    if (!_surface) return image;
    SDL_ConvertPixels(_width, _height, _surface->format->format, _surface->pixels, _surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, image.rgba.data(), _width * 4);
    return image;
}

}  // namespace Engine::Render
