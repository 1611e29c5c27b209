// The interface renderer: the drawing of images, raw images, sliders and texts in the canvases' walk.
#include "engine/render/UIRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/CanvasWalk.h"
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
    _textures = std::make_unique<TextureCache>(_renderer);
}

UIRenderer::~UIRenderer() {
    _texts.reset();  // their textures belong to the renderer
    _textures.reset();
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

    Vector2 screen{static_cast<float>(_width), static_cast<float>(_height)};
    for (const GameObject* root : UI::DrawnCanvases(roots)) {
        UI::CanvasPlacement canvas = UI::PlaceCanvas(*root, screen);
        UI::WalkPlaced(*root, canvas.rect, [&](const GameObject& object, const Rect& rect) {
            DrawComponents(object, rect, canvas.scale);
        });
    }
    SDL_RenderFlush(_renderer);  // queued drawing reaches the surface before anyone reads it
    _texts->EndFrame();
    _textures->EndFrame();
}

void UIRenderer::DrawComponents(const GameObject& object, const Rect& rect, float scale) {
    for (const auto& component : object.components()) {
        if (!component->enabled()) continue;
        if (auto* image = dynamic_cast<const UI::Image*>(component.get())) {
            // A picture by sprite name is not drawn yet: the image shows its colour.
            FillRect(rect, scale, ToColor32(image->drawnColor()));
        } else if (auto* raw = dynamic_cast<const UI::RawImage*>(component.get())) {
            if (const Asset* texture = raw->texture.get())
                DrawTexture(rect, scale, *texture, ToColor32(raw->drawnColor()));
        } else if (auto* slider = dynamic_cast<const UI::Slider*>(component.get())) {
            if (HasChildImages(object)) continue;  // the scene draws this slider with images of its own
            FillRect(rect, scale, BarBackground);
            Rect fill = rect;
            fill.width = rect.width * std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
            FillRect(fill, scale, BarFill);
        } else if (auto* text = dynamic_cast<const UI::Text*>(component.get())) {
            UI::PixelRect box = UI::ToPixels(rect, scale, _height);
            TextKey key{text->text, static_cast<int>(std::lround(text->fontSize * scale)),
                        ToColor32(text->drawnColor()), std::max(box.width, 0)};
            if (key.colour.a == 0) continue;
            const TextCache::Drawn* drawn = _texts->Get(key);
            if (!drawn) continue;
            SDL_Rect dst{box.x + (box.width - drawn->width) / 2, box.y + (box.height - drawn->height) / 2,
                         drawn->width, drawn->height};
            SDL_RenderCopy(_renderer, drawn->texture, nullptr, &dst);
        }
    }
}

void UIRenderer::DrawTexture(const Rect& rect, float scale, const Asset& texture, Color32 tint) {
    if (tint.a == 0) return;
    UI::PixelRect p = UI::ToPixels(rect, scale, _height);
    if (p.width <= 0 || p.height <= 0) return;
    const TextureCache::Drawn* drawn = _textures->Get(texture);
    if (!drawn) return;
    SDL_SetTextureColorMod(drawn->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(drawn->texture, tint.a);
    SDL_Rect dst{p.x, p.y, p.width, p.height};
    SDL_RenderCopy(_renderer, drawn->texture, nullptr, &dst);
}

void UIRenderer::FillRect(const Rect& rect, float scale, Color32 c) {
    if (c.a == 0) return;
    UI::PixelRect p = UI::ToPixels(rect, scale, _height);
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
