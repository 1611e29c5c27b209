// Collecting and copying the layouts of images that show one picture.
#include "ui/CopyRectTransform.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Widgets.h"

namespace {

// Walks the tree depth first, parent before children, and groups marked images by sprite name;
// Start then lays out each group after its first member. An inactive object is skipped with
// everything below it. Tree order therefore decides which image is the model.
void Collect(Engine::GameObject& object, CopyRectTransform& into) {
    if (!object.activeSelf()) return;
    auto* image = object.GetComponent<Engine::UI::Image>();
    auto* rect = object.rectTransform();
    if (image && rect && !image->sprite.empty() && object.GetComponent<CopyRectTransformItem>()) {
        // A linear search over a vector keeps the groups in the order they were met, which a map
        // would not.
        auto group = into.AllRect.begin();
        while (group != into.AllRect.end() && group->first != image->sprite) ++group;
        if (group == into.AllRect.end()) group = into.AllRect.insert(group, {image->sprite, {}});
        group->second.emplace_back(rect);
    }
    for (auto* child : object.children()) Collect(*child, into);
}

}  // namespace

void CopyRectTransform::Start() {
    Engine::GameObject* canvas = Engine::GameObject::Find("Canvas");
    if (!canvas) {
        Engine::Debug::LogWarning("CopyRectTransform: no active object named \"Canvas\"");
        return;
    }
    Collect(*canvas, *this);
    for (auto& [picture, rects] : AllRect) {
        Engine::RectTransform* model = rects.front().get();
        if (!model) continue;
        // Copied by value: the model is the first rectangle of its own list and is written too.
        const auto pivot = model->pivot(), anchorMin = model->anchorMin(), anchorMax = model->anchorMax();
        const auto offsetMin = model->offsetMin(), offsetMax = model->offsetMax();
        const auto anchored = model->anchoredPosition();
        const float width = model->sizeDelta().x;
        for (auto& ref : rects) {
            Engine::RectTransform* rect = ref.get();
            if (!rect) continue;
            // Read before any write, because the offsets also determine the size. The final
            // SetSizeDelta puts this height back: a model of 200 by 50 turns a 120 by 80 rectangle
            // into 200 by 80.
            const float height = rect->sizeDelta().y;
            rect->SetPivot(pivot);
            rect->SetAnchorMin(anchorMin);
            rect->SetAnchorMax(anchorMax);
            rect->SetOffsetMin(offsetMin);
            rect->SetOffsetMax(offsetMax);
            rect->SetAnchoredPosition(anchored);
            rect->SetSizeDelta({width, height});
        }
    }
}
