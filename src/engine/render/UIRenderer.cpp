// The interface renderer: the frame, the canvases' walk (placement, group alpha, mask clips) and the
// drawing of each graphic with its effects.
#include "engine/render/UIRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/CachedCast.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/World.h"
#include "engine/render/CameraLines.h"
#include "engine/render/TextCache.h"
#include "engine/render/TextureCache.h"
#include "engine/rig/RigGraphic.h"
#include "engine/ui/CanvasWalk.h"
#include "engine/ui/Effects.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Widgets.h"

namespace Engine::Render {
namespace {

// The surface's own format is the one textures from SDL2_ttf come in, so blits need no conversion.
constexpr Uint32 kSurfaceFormat = SDL_PIXELFORMAT_ARGB8888;

// The search starts at the children, so an Image on the object itself does not count.
bool HasChildImages(const GameObject& object) {
    for (const GameObject* child : object.children())
        if (child->GetComponentInChildren<UI::Image>(true)) return true;
    return false;
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{0, 0, 0, 0};
    // Boxes that do not meet give a zero-sized clip, which DrawComponents takes as nothing to
    // draw; cutting it with further masks leaves it empty.
    if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
    return out;
}

// Scales the colour's own alpha: 200 at 0.5 becomes 100. Factors above 1 count as 1, so a group
// can never make a colour more opaque than it was.
Color32 WithAlpha(Color32 c, float alpha) {
    c.a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * c.a));
    return c;
}

}  // namespace

Color32 ToColor32(const Color& c) {
    auto channel = [](float v) {
        // NaN and infinities become 0 before the conversion to an integer. Other values are
        // clamped and rounded, so 0.5 gives 127.5 and then 128.
        if (!std::isfinite(v)) v = 0;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// An overlay canvas's world units are its pixels, so its root's matrix is its scale alone; a camera's
// canvas stands in the world and each corner is seen where the camera projects it (a rectangle reaching
// behind the camera is not drawn: its corners read as no numbers).
Quad UIRenderer::QuadOf(const Rect& r, const Matrix4x4& toScreen) const {
    // Clockwise from the lower left. Other code relies on this order: c[3] - c[0] is the side
    // along x and c[1] - c[0] the side along y.
    const Vector2 corners[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    return QuadOf(corners, toScreen);
}

Quad UIRenderer::QuadOf(const Vector2 (&corners)[4], const Matrix4x4& toScreen) const {
    Quad q;
    for (int i = 0; i < 4; ++i) {
        // Corners lie in the object's own plane, at z 0. For an overlay the result is already in
        // pixels and its z is dropped; otherwise it is a world point still to be seen through the
        // camera.
        const Vector3 p = toScreen.MultiplyPoint3x4({corners[i].x, corners[i].y, 0});
        q.c[i] = _camera ? UI::SeenThrough(*_camera, p) : Vector2{p.x, p.y};
    }
    return q;
}

std::string UIRenderer::DefaultFontPath() {
    return VANTRA_UI_FONT;
}

// Sizes below 1 are raised to 1. The caches and the painter are built after the renderer because
// they take its pointer; they are built even when it is null, so texts() and textures() always
// have an object to return.
UIRenderer::UIRenderer(int width, int height, std::string fontPath)
    : _width(std::max(width, 1)), _height(std::max(height, 1)) {
    _surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, kSurfaceFormat);
    if (_surface) _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) Debug::LogError(std::string("cannot create the off-screen renderer: ") + SDL_GetError());
    _texts =
        std::make_unique<TextCache>(_renderer, _libraries.fontsReady() ? std::move(fontPath) : std::string());
    _textures = std::make_unique<TextureCache>(_renderer);
    _painter = std::make_unique<QuadPainter>(_renderer, _height);
}

UIRenderer::~UIRenderer() {
    _texts.reset();  // their textures belong to the renderer
    _textures.reset();
    // The software renderer draws into the surface, so it has to go before the surface is freed.
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

void UIRenderer::Draw(const World& world) {
    Draw(world.roots());
}

// Draws one whole frame: clears, lists canvases and cameras, then places and walks each canvas,
// running the hooks of finished cameras in between. The caches' frames end last. Without a
// renderer nothing happens, not even the caches' ageing.
void UIRenderer::Draw(const std::vector<GameObject*>& roots) {
    if (!_renderer) return;
    // Brings SDL and _clipSet into step, because SetClip skips calls on the strength of that flag.
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clipSet = false;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, ClearColor.r, ClearColor.g, ClearColor.b, ClearColor.a);
    SDL_RenderClear(_renderer);

    Vector2 screen{static_cast<float>(_width), static_cast<float>(_height)};
    UI::CanvasesAsDrawn(roots, _canvases);
    RenderingCameras(roots);
    for (const GameObject* root : _canvases) {
        const UI::CanvasPlacement canvas = UI::PlaceCanvas(*root, screen);
        // The raycasters place the canvas the same way, so the pointer hits what is drawn.
        const UI::ScreenPlacement onScreen = UI::PlaceCanvasOnScreen(*root, canvas);
        // Set before the root's quad is computed, since QuadOf projects through _camera, and kept
        // for the whole walk of this canvas.
        _camera = onScreen.camera;
        // Hooks of shallower cameras draw now, so this canvas covers their lines.
        PostRenderCamerasBefore(_camera);
        Placed placed;
        placed.rect = onScreen.rect;
        placed.toScreen = onScreen.toScreen;
        placed.quad = QuadOf(placed.rect, placed.toScreen);
        placed.size = {placed.rect.width, placed.rect.height};
        Walk(*root, placed, canvas.scale);
    }
    _camera = nullptr;
    // Runs the hooks still waiting after the last canvas, such as those of the deepest camera or
    // of cameras without a canvas.
    PostRenderCamerasBefore(nullptr);
    _painter->SetSoftEdges({});
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderFlush(_renderer);  // queued drawing reaches the surface before anyone reads it
    // The caches may destroy textures here, so this comes after the last drawing that uses them
    // and after the flush.
    _texts->EndFrame();
    _textures->EndFrame();
}

// The enabled cameras of the drawn scene, by depth (lower first; ties in the order they were enabled).
void UIRenderer::RenderingCameras(const std::vector<GameObject*>& roots) {
    _cameras.clear();
    _postRendered = 0;
    for (Camera* camera : Camera::allCameras()) {
        // Climbs to the topmost parent and keeps the camera only if that object is among the drawn
        // roots, so cameras of other scenes take no part.
        const GameObject* root = &camera->gameObject();
        while (root->parent()) root = root->parent();
        if (std::find(roots.begin(), roots.end(), root) != roots.end()) _cameras.push_back(camera);
    }
    // A stable sort, so cameras of equal depth keep the order they were gathered in.
    std::stable_sort(
        _cameras.begin(), _cameras.end(),
        [](const Ref<const Camera>& a, const Ref<const Camera>& b) { return a->depth < b->depth; });
}

// A camera has rendered once the canvases of every camera up to its depth are drawn: its post-render hooks
// run then, before the canvases of deeper cameras (`next`) or, for an overlay (null), before any overlay.
void UIRenderer::PostRenderCamerasBefore(const Camera* next) {
    while (_postRendered < _cameras.size()) {
        const Camera* camera = _cameras[_postRendered].get();  // a hook may have destroyed it
        // With depths 0, 1 and 5 and `next` at 1, camera 0 runs its hooks and the loop stops at
        // the second, because 1 is not below 1. The canvases at depth 1 are then drawn first. A
        // null `next` lets all the remaining cameras through.
        if (camera && next && !(camera->depth < next->depth)) return;
        ++_postRendered;
        if (!camera) continue;
        // The lines are not bound by any mask of the canvas walked before. Clearing the flag makes
        // the next masked object set its clip again.
        SDL_RenderSetClipRect(_renderer, nullptr);
        _clipSet = false;
        CameraLines lines(_renderer, _width, _height, *camera);
        // Declared after `lines`, so the scope ends before the target it refers to is destroyed.
        GL::TargetScope scope(lines);
        World::SendPostRender(camera->gameObject());
    }
}

// Despite its name, `parentPlaced` already holds this object's own rectangle, along with the alpha
// and clip of those above. It is copied, so what groups and masks change here reaches the
// descendants and never the siblings. The object's components are drawn before its children, which
// therefore lie on top.
void UIRenderer::Walk(const GameObject& object, const Placed& parentPlaced, float canvasScale) {
    Placed placed = parentPlaced;
    // One pass sorts the object's components into what the drawing needs.
    const size_t firstDrawn = _drawn.size(), firstEffect = _effects.size();
    const UI::RectMask2D* mask = nullptr;
    const Component* transform = &object.transform();
    for (const auto& owned : object.components()) {
        const Component* component = owned.get();
        if (component == transform || !component->enabled()) continue;
        if (auto* graphic = CachedCast<const UI::Graphic>(component)) {
            // A culled graphic is left out of the drawing, but the object's children are still
            // walked.
            if (!graphic->cull) _drawn.push_back(graphic);
        } else if (auto* effect = CachedCast<const UI::BaseMeshEffect>(component)) {
            _effects.push_back(effect);
        } else if (auto* group = CachedCast<const UI::CanvasGroup>(component)) {
            // Under a parent alpha of 0.5 a group of 0.5 gives 0.25, or 0.5 if it ignores its
            // parents. It is settled before drawing, so the group's place among the components
            // does not matter.
            placed.alpha = (group->ignoreParentGroups ? 1.0f : placed.alpha) * group->alpha;
        } else if (auto* m = CachedCast<const UI::RectMask2D>(component)) {
            mask = m;
        } else if (CachedCast<const UI::Slider>(component)) {
            _drawn.push_back(component);
        }
    }
    // Applied before DrawComponents, so the mask clips its own object's graphics as well as its
    // descendants.
    if (mask) {
        // A rectangle without finite corners gives an empty box, which hides everything below the
        // mask. A turned rectangle is clipped to its bounding box, an upright one to its pixel
        // box.
        SDL_Rect box = placed.quad.Finite() ? BoundingBox(placed.quad, _height) : SDL_Rect{0, 0, 0, 0};
        if (placed.quad.Finite() && placed.quad.Upright()) box = PixelBox(placed.quad, _height);
        // Nested masks can only narrow the clip: x from 0 to 100 cut with 60 to 160 leaves 60 to
        // 100.
        placed.clip = placed.clipped ? Intersect(placed.clip, box) : box;
        placed.clipped = true;
        // Canvas units of softness to pixels along the mask's own sides.
        const float perUnitX = placed.size.x != 0 ? placed.quad.Width() / std::fabs(placed.size.x) : 0;
        const float perUnitY = placed.size.y != 0 ? placed.quad.Height() / std::fabs(placed.size.y) : 0;
        // A mask 200 units wide that covers 100 pixels has 0.5 pixels per unit, so a softness of
        // 10 becomes 5 pixels. It replaces the outer mask's softness and is not added to it.
        placed.softness = {std::max(mask->softness.x, 0.0f) * perUnitX,
                           std::max(mask->softness.y, 0.0f) * perUnitY};
        if (!std::isfinite(placed.softness.x) || !std::isfinite(placed.softness.y)) placed.softness = {0, 0};
    }
    DrawComponents(placed, firstDrawn, firstEffect, canvasScale);
    // Pops this object's entries before the children push theirs, so effects reach only the
    // graphics of their own object and the vectors keep their memory.
    _drawn.resize(firstDrawn);
    _effects.resize(firstEffect);
    for (const GameObject* child : object.children()) {
        // Checking the object's own flag is enough: an inactive one ends the walk there, so
        // nothing beneath it is reached.
        if (!child->activeSelf()) continue;
        Placed childPlaced = placed;
        // A child without a RectTransform is drawn over its parent's rectangle.
        if (const RectTransform* rt = child->rectTransform()) {
            // The child's matrix stands on the right, so a point goes through the child's
            // placement first and then through the parents'. Both this and the rectangle below are
            // worked out from the parent's rectangle.
            childPlaced.toScreen = placed.toScreen * rt->LocalMatrixIn(placed.rect);
            childPlaced.rect = rt->RectIn(placed.rect);
            childPlaced.quad = QuadOf(childPlaced.rect, childPlaced.toScreen);
            childPlaced.size = {childPlaced.rect.width, childPlaced.rect.height};
        }
        Walk(*child, childPlaced, canvasScale);
    }
}

void UIRenderer::SetClip(const Placed& placed) {
    if (!placed.clipped) {
        if (_clipSet) SDL_RenderSetClipRect(_renderer, nullptr);
        _clipSet = false;
        return;
    }
    // Neighbours under the same mask share a clip, so SDL is called only when it changes. Code
    // that resets the clip directly must clear _clipSet too.
    if (_clipSet && SDL_RectEquals(&_currentClip, &placed.clip)) return;
    _currentClip = placed.clip;
    _clipSet = true;
    SDL_RenderSetClipRect(_renderer, &_currentClip);
}

void UIRenderer::DrawComponents(const Placed& placed, size_t firstDrawn, size_t firstEffect,
                                float canvasScale) {
    if (firstDrawn == _drawn.size()) return;
    // Skips only this object's own components. Walk still visits the children, because a group
    // below may ignore its parents' alpha and a child has corners of its own.
    if (placed.alpha <= 0 || !placed.quad.Finite()) return;
    if (placed.clipped && (placed.clip.w <= 0 || placed.clip.h <= 0)) return;
    SetClip(placed);
    SoftEdges soft;
    // Set for every drawn object, with empty edges when unmasked, so softness from an earlier
    // object does not linger in the painter.
    if (placed.clipped) soft = {placed.clip, placed.softness.x, placed.softness.y};
    _painter->SetSoftEdges(soft);
    for (size_t i = firstDrawn; i < _drawn.size(); ++i) {
        const auto* graphic = CachedCast<const UI::Graphic>(_drawn[i]);
        if (!graphic) {
            // Walk pushes only graphics and sliders, so what is not a graphic here must be a
            // slider and the static cast holds. Slider bars get no effect copies.
            DrawSliderBar(static_cast<const UI::Slider&>(*_drawn[i]), placed);
            continue;
        }
        const Color graphicColour = graphic->drawnColor();
        // Effects on the object draw copies of the graphic first, under it.
        for (size_t e = firstEffect; e < _effects.size(); ++e) {
            const UI::BaseMeshEffect* effect = _effects[e];
            // The vector is shared by all effects and AppendOffsets adds to it, so it starts empty
            // for each one.
            _offsets.clear();
            effect->AppendOffsets(_offsets);
            const Color32 copyColour = WithAlpha(ToColor32(effect->CopyColor(graphicColour)), placed.alpha);
            const Quad& q = placed.quad;
            // The quad's side divided by the size in units gives screen pixels per unit as a
            // vector, so offsets turn and scale with the object. A side of (50, 0) over 100 units
            // is (0.5, 0), and an offset of 4 moves the copy 2 pixels. A zero size gives no
            // movement along that axis.
            const Vector2 perUnitX = placed.size.x != 0 ? (q.c[3] - q.c[0]) * (1 / placed.size.x) : Vector2{};
            const Vector2 perUnitY = placed.size.y != 0 ? (q.c[1] - q.c[0]) * (1 / placed.size.y) : Vector2{};
            for (Vector2 d : _offsets)
                DrawGraphic(*graphic, placed, q.Moved(perUnitX * d.x + perUnitY * d.y), copyColour,
                            canvasScale);
        }
        DrawGraphic(*graphic, placed, placed.quad, WithAlpha(ToColor32(graphicColour), placed.alpha),
                    canvasScale);
    }
}

void UIRenderer::DrawGraphic(const UI::Graphic& graphic, const Placed& placed, const Quad& quad,
                             Color32 colour, float canvasScale) {
    // The colour already carries the group alpha, so this one test drops faded graphics and effect
    // copies alike.
    if (colour.a == 0) return;
    if (auto* image = CachedCast<const UI::Image>(&graphic)) {
        // An image without a picture is filled as a plain rectangle, whereas a raw image without a
        // texture draws nothing.
        if (const Asset* picture = image->shownPicture()) {
            DrawAsset(*picture, quad, nullptr, colour);
        } else {
            _painter->Fill(quad, colour);
        }
    } else if (auto* raw = CachedCast<const UI::RawImage>(&graphic)) {
        if (const Asset* texture = raw->texture.get()) DrawAsset(*texture, quad, nullptr, colour);
    } else if (auto* text = CachedCast<const UI::Text>(&graphic)) {
        DrawText(*text, placed, quad, colour, canvasScale);
    } else if (auto* rig = CachedCast<const Rig::RigGraphic>(&graphic)) {
        DrawRig(*rig, placed, quad, colour);
    }
}

void UIRenderer::DrawRig(const Rig::RigGraphic& rig, const Placed& placed, const Quad& quad, Color32 colour) {
    const Rig::Skeleton* skeleton = rig.PosedSkeleton();
    if (!skeleton) return;
    // Zero for the graphic itself. An effect's copy has all four corners shifted equally, so one
    // corner tells the whole movement.
    const Vector2 moved = quad.c[0] - placed.quad.c[0];
    const auto& slots = skeleton->data().slots;
    // Slots are drawn in their stored order, later ones over earlier ones.
    for (size_t i = 0; i < slots.size(); ++i) {
        // A slot without an attachment but with a size is a box of its colour.
        const bool box = slots[i].attachment.empty() && slots[i].width > 0 && slots[i].height > 0;
        const Asset* picture = box ? nullptr : rig.SlotPicture(static_cast<int>(i));
        if (!picture && !box) continue;
        const Color32 own = ToColor32(skeleton->slots()[i].color);
        // Multiplies channel by channel, rounding down: 200 with 128 gives 100, and 255 leaves the
        // other value as it is. The slot thus takes on the graphic's colour and the group alpha.
        const Color32 tint{
            static_cast<uint8_t>(own.r * colour.r / 255), static_cast<uint8_t>(own.g * colour.g / 255),
            static_cast<uint8_t>(own.b * colour.b / 255), static_cast<uint8_t>(own.a * colour.a / 255)};
        if (tint.a == 0) continue;
        // The picture's size stands in for a missing slot size. A box has both sizes above zero,
        // so its null picture is never read here or on the next line.
        const float w = slots[i].width > 0 ? slots[i].width : static_cast<float>(picture->width());
        const float h = slots[i].height > 0 ? slots[i].height : static_cast<float>(picture->height());
        // Centred on its bone's origin, turned and scaled with the bone.
        const Rig::Bone& bone = skeleton->bones()[slots[i].bone];
        const Vector2 corners[4] = {bone.LocalToWorld({-w / 2, -h / 2}), bone.LocalToWorld({-w / 2, h / 2}),
                                    bone.LocalToWorld({w / 2, h / 2}), bone.LocalToWorld({w / 2, -h / 2})};
        // Projected first and moved afterwards, because the movement is in screen pixels and not
        // in the skeleton's units.
        const Quad at = QuadOf(corners, placed.toScreen).Moved(moved);
        // Drops just this slot, for instance when the camera cannot see its corners; the others
        // are still drawn.
        if (!at.Finite()) continue;
        if (box)
            _painter->Fill(at, tint);
        else
            DrawAsset(*picture, at, nullptr, tint);
    }
}

void UIRenderer::DrawAsset(const Asset& asset, const Quad& quad, const SDL_Rect* part, Color32 tint) {
    const Asset* pictureAsset = &asset;
    // A sprite is drawn from the texture it refers to, so sprites sharing a texture share one
    // cache entry. Any other asset goes to the cache itself, which answers null if it is no
    // picture.
    if (auto* sprite = CachedCast<const Sprite>(&asset)) pictureAsset = sprite->texture();
    if (!pictureAsset) return;
    const TextureCache::Drawn* drawn = _textures->Get(*pictureAsset);
    if (!drawn) return;
    SDL_Rect whole{0, 0, drawn->width, drawn->height};
    // A null `part` means the whole picture. The full size is passed along with the part taken
    // from it.
    _painter->Picture(quad, drawn->texture, part ? *part : whole, drawn->width, drawn->height, tint);
}

void UIRenderer::DrawSliderBar(const UI::Slider& slider, const Placed& placed) {
    if (HasChildImages(slider.gameObject())) return;  // the scene draws this slider with images of its own
    const float value = slider.normalizedValue();
    // A value that is not finite draws nothing at all, not even the background.
    if (!std::isfinite(value)) return;
    _painter->Fill(placed.quad, WithAlpha(BarBackground, placed.alpha));
    // The fill goes over the background and covers the value's share of the width at full height:
    // 0.25 fills a quarter. It is cut from the slider's own quad, so it turns with it.
    _painter->Fill(placed.quad.Part(0, 0, std::clamp(value, 0.0f, 1.0f), 1),
                   WithAlpha(BarFill, placed.alpha));
}

// Copies the surface, converting its ARGB pixels to RGBA bytes and its row pitch to tightly packed
// rows. Without a surface it returns the image as constructed, at the renderer's size.
PixelImage UIRenderer::ReadPixels() const {
    PixelImage image(_width, _height);
    if (!_surface) return image;
    SDL_ConvertPixels(_width, _height, _surface->format->format, _surface->pixels, _surface->pitch,
                      SDL_PIXELFORMAT_RGBA32, image.rgba.data(), _width * 4);
    return image;
}

}  // namespace Engine::Render
