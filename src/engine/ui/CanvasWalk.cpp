// Which root canvases are drawn, in which order, and at which scale.
#include "engine/ui/CanvasWalk.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {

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
    std::stable_sort(canvases.begin(), canvases.end(), [](const GameObject* a, const GameObject* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
}

CanvasPlacement PlaceCanvas(const GameObject& root, Vector2 screen) {
    CanvasPlacement placement;
    auto* scaler = root.GetComponent<CanvasScaler>();
    if (scaler && scaler->enabled())
        placement.scale = CanvasScaleFactor(screen, scaler->referenceResolution, scaler->matchWidthOrHeight);
    placement.rect = {0, 0, screen.x / placement.scale, screen.y / placement.scale};
    return placement;
}

bool ScreenRectOf(const GameObject& object, Rect& screenRect) {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
    const GameObject& root = *chain.back();
    if (!root.GetComponent<Canvas>()) return false;
    const CanvasPlacement canvas = PlaceCanvas(root, ScreenSize());
    Rect rect = canvas.rect;
    for (size_t i = chain.size() - 1; i-- > 0;)
        if (const RectTransform* rt = chain[i]->rectTransform()) rect = LayoutRect(rect, *rt);
    screenRect = {rect.x * canvas.scale, rect.y * canvas.scale, rect.width * canvas.scale,
                  rect.height * canvas.scale};
    return true;
}

Vector2 ScreenSize() {
    return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

}  // namespace Engine::UI
