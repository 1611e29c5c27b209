// Which root canvases are drawn, in which order, and at which scale.
#include "engine/ui/CanvasWalk.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/CachedCast.h"
#include "engine/Camera.h"
#include "engine/RectTransformUtility.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {

// Picks the root canvases to draw, orders them, and maps their objects to screen pixels.
// CanvasesAsDrawn filters and sorts the roots, PlaceCanvas finds a canvas' scale and size, and
// PlaceCanvasOnScreen turns that into a matrix which PlaceChild extends level by level. Corners
// and Contains then answer from the finished placement. A placement's camera decides what its
// matrix means: with one it ends in world space, without one in screen pixels.
bool IsDrawnCanvas(const GameObject& root) {
    if (!root.activeSelf() || root.parent()) return false;
    auto* canvas = root.GetComponent<Canvas>();
    return canvas && canvas->enabled();
}

std::vector<const GameObject*> DrawnCanvases(const std::vector<GameObject*>& roots) {
    std::vector<const GameObject*> canvases;
    DrawnCanvases(roots, canvases);
    return canvases;
}

void DrawnCanvases(const std::vector<GameObject*>& roots, std::vector<const GameObject*>& canvases) {
    canvases.clear();
    for (const GameObject* root : roots)
        if (root && IsDrawnCanvas(*root)) canvases.push_back(root);
    // The comparison uses each Canvas without a null test, which holds because IsDrawnCanvas let
    // only roots with one into the list. The stable sort keeps the roots' order among equals.
    std::stable_sort(canvases.begin(), canvases.end(), [](const GameObject* a, const GameObject* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
}

void SortAsDrawn(std::vector<const GameObject*>& canvases) {
    auto cameraOf = [](const GameObject* root) -> const Camera* {
        const auto* canvas = root->GetComponent<Canvas>();
        return canvas ? canvas->screenCamera() : nullptr;
    };
    // This must follow the sort by sortingOrder, whose result the stable sort keeps among equals.
    // Camera depth outranks sortingOrder: a canvas of order 9 at depth 0 comes before one of order
    // 5 at depth 1, and an overlay of order 0 comes after both.
    std::stable_sort(canvases.begin(), canvases.end(), [&](const GameObject* a, const GameObject* b) {
        const Camera *ca = cameraOf(a), *cb = cameraOf(b);
        // Two overlays compare as equal; otherwise the canvas with a camera goes first. Returning
        // true for both directions would break the ordering std::stable_sort requires.
        if (!ca || !cb) return ca && !cb;
        return ca->depth < cb->depth;
    });
}

void CanvasesAsDrawn(const std::vector<GameObject*>& roots, std::vector<const GameObject*>& out) {
    DrawnCanvases(roots, out);
    SortAsDrawn(out);
}

CanvasPlacement PlaceCanvas(const GameObject& root, Vector2 screen) {
    CanvasPlacement placement;
    if (auto* canvas = root.GetComponent<Canvas>()) {
        auto* scaler = root.GetComponent<CanvasScaler>();
        // Without an enabled scaler the canvas' own scaleFactor() applies.
        placement.scale =
            scaler && scaler->enabled() ? scaler->ScaleFactorFor(screen) : canvas->scaleFactor();
        // Catches zero, negative, infinite and not-a-number scales before the division below.
        if (!(placement.scale > 0) || !std::isfinite(placement.scale)) placement.scale = 1;
    }
    // A 1920 by 1080 screen at scale 2 is 960 by 540 canvas units.
    placement.rect = {0, 0, screen.x / placement.scale, screen.y / placement.scale};
    return placement;
}

// Projects the four world corners and returns the upright box around them, so a turned rectangle
// gives a box larger than itself. It also returns false when neither the object nor a parent has a
// rectangle transform, and `screenRect` is then left as it was.
bool ScreenRectOf(const GameObject& object, Rect& screenRect) {
    const GameObject* root = &object;
    while (root->parent()) root = root->parent();
    const Canvas* canvas = root->GetComponent<Canvas>();
    if (!canvas) return false;
    // An object without a rectangle lies on its nearest parent's.
    const GameObject* placed = &object;
    while (!placed->rectTransform() && placed->parent()) placed = placed->parent();
    const RectTransform* rect = placed->rectTransform();
    if (!rect) return false;
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const Camera* camera = canvas->screenCamera();
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const Vector3& c : corners) {
        Vector2 p = RectTransformUtility::WorldToScreenPoint(camera, c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    screenRect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

Vector2 SeenThrough(const Camera& camera, Vector3 world) {
    const Vector3 s = camera.WorldToScreenPoint(world);
    // The negated test also turns away a depth that is not a number. The result travels through
    // Corners into InsideQuad, which rejects any quad with such a corner.
    if (!(s.z > 0)) return {NAN, NAN};
    return {s.x, s.y};
}

// The overlay case only scales, so the canvas' lower left is pixel (0, 0): at scale 2 the unit
// point (10, 20) lands on pixel (20, 40).
ScreenPlacement PlaceCanvasOnScreen(const CanvasPlacement& canvas) {
    ScreenPlacement placement;
    placement.toScreen = Matrix4x4::Scale({canvas.scale, canvas.scale, canvas.scale});
    placement.rect = canvas.rect;
    return placement;
}

ScreenPlacement PlaceCanvasOnScreen(const GameObject& root, const CanvasPlacement& canvas) {
    const auto* c = root.GetComponent<Canvas>();
    const Camera* camera = c ? c->screenCamera() : nullptr;
    // A root without a rectangle transform is placed like an overlay even if its canvas has a
    // camera.
    if (!camera || !root.rectTransform()) return PlaceCanvasOnScreen(canvas);
    ScreenPlacement placement;
    placement.rect = root.rectTransform()->rect();
    placement.toScreen = root.transform().localToWorldMatrix();
    placement.camera = camera;
    return placement;
}

ScreenPlacement PlaceChild(const ScreenPlacement& parent, const Transform& child) {
    if (!CachedCast<const RectTransform>(&child)) return parent;  // drawn over its parent's rectangle
    ScreenPlacement placement;
    // The right-hand matrix acts first: it takes a point from the child's space to the parent's,
    // and the parent's matrix takes it on. The order cannot be swapped.
    placement.toScreen = parent.toScreen * child.LocalMatrixIn(parent.rect);
    placement.rect = child.RectIn(parent.rect);
    placement.camera = parent.camera;
    return placement;
}

// The corners go around the rectangle, each next to the one before, as InsideQuad needs to treat
// successive pairs as edges.
void ScreenPlacement::Corners(Vector2 (&corners)[4]) const {
    const Vector3 local[4] = {{rect.x, rect.y, 0},
                              {rect.x, rect.y + rect.height, 0},
                              {rect.x + rect.width, rect.y + rect.height, 0},
                              {rect.x + rect.width, rect.y, 0}};
    for (int i = 0; i < 4; ++i) {
        Vector3 p = toScreen.MultiplyPoint3x4(local[i]);
        corners[i] = camera ? SeenThrough(*camera, p) : Vector2{p.x, p.y};
    }
}

namespace {

// Whether a point lies inside a convex quad given in order (either winding); a quad squashed flat or not
// finite holds nothing.
bool InsideQuad(const Vector2 (&q)[4], Vector2 point) {
    // The sum of cross products is twice the signed area, negative for clockwise corners. The
    // square (0,0), (0,2), (2,2), (2,0) gives -8, so `sign` becomes -1.
    float area = 0;
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = q[i], b = q[(i + 1) % 4];
        if (!std::isfinite(a.x) || !std::isfinite(a.y)) return false;
        area += a.x * b.y - b.x * a.y;
    }
    if (!(std::fabs(area) > 1e-6f)) return false;
    const float sign = area > 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
        const Vector2 a = q[i], b = q[(i + 1) % 4];
        // Tells on which side of the edge the point lies; times `sign`, inside is positive for
        // either winding. For that square, point (1, 1) and the first edge give -2, and so 2. Zero
        // passes, so a point on an edge counts as inside.
        const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        if (cross * sign < 0) return false;
    }
    return true;
}

}  // namespace

bool ScreenPlacement::Contains(Vector2 point) const {
    if (camera) {
        Vector2 corners[4];
        Corners(corners);
        return InsideQuad(corners, point);
    }
    // The screen sees the plane's x and y: the 2D part of the matrix.
    const float a = toScreen(0, 0), b = toScreen(0, 1), tx = toScreen(0, 3);
    const float c = toScreen(1, 0), d = toScreen(1, 1), ty = toScreen(1, 3);
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d) ||
        !std::isfinite(tx) || !std::isfinite(ty))
        return false;
    if (b == 0 && c == 0 && a > 0 && d > 0) {
        // Upright: the renderer fills the rounded pixel box.
        const Rect onScreen{a * rect.x + tx, d * rect.y + ty, a * rect.width, d * rect.height};
        // The rectangle is already in pixels here, hence the scale of 1.
        return ContainsScreenPoint(onScreen, 1, point);
    }
    // A determinant near zero means the plane is squashed to a line or a point and cannot be
    // inverted.
    const float det = a * d - b * c;
    if (!(std::fabs(det) > 1e-12f)) return false;
    const float px = point.x - tx, py = point.y - ty;
    // Takes the pixel back into the rectangle's own space with the inverse 2 by 2 matrix. For a
    // quarter turn (a 0, b -1, c 1, d 0) moved by (100, 50), the pixel (90, 70) gives px -10, py
    // 20 and det 1, so the local point is (20, 10).
    const float lx = (d * px - b * py) / det, ly = (a * py - c * px) / det;
    return lx >= rect.x && lx < rect.x + rect.width && ly >= rect.y && ly < rect.y + rect.height;
}

Vector2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace Engine::UI
