// The layout pass: marked roots, the watched groups, and the walk that lays a root out.
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <vector>

#include "engine/CachedCast.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasUpdateRegistry.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/Widgets.h"

namespace Engine::UI {
namespace {

// Main thread only, like the scene. Destroyed objects read as null and are skipped.
struct State {
    // Holds roots waiting for the next RebuildPending; MarkLayoutForRebuild keeps each root in
    // here at most once.
    std::vector<Ref<RectTransform>> pending;
    std::vector<Ref<LayoutGroup>> watched;
    std::vector<Ref<Text>> texts;
    int64_t rebuilds = 0;
    // True while ForceRebuildLayoutImmediate runs; RebuildPending returns at once when it is set,
    // so the pass can't start again inside a layout.
    bool rebuilding = false;
};
State& S() {
    static State state;
    return state;
}

template <class I>
std::vector<I*> EnabledOf(const GameObject& object) {
    std::vector<I*> out;
    for (const auto& component : object.components())
        if (auto* i = CachedCast<I>(component.get()); i && component->isActiveAndEnabled()) out.push_back(i);
    return out;
}

template <class I>
bool HasEnabled(const GameObject& object) {
    for (const auto& component : object.components())
        if (CachedCast<I>(component.get()) && component->isActiveAndEnabled()) return true;
    return false;
}

// Children first: a parent's sizes are made of its children's.
template <class Action>
void PerformLayoutCalculation(RectTransform& rect, Action action) {
    // An inactive object ends the walk for its whole subtree, so hidden children are never asked
    // for sizes here.
    const GameObject& object = rect.gameObject();
    if (!object.activeInHierarchy()) return;
    std::vector<ILayoutElement*> elements = EnabledOf<ILayoutElement>(object);
    // Without elements or a group here the subtree has no part in this layout: groups deeper down are
    // roots of their own.
    if (elements.empty() && !HasEnabled<ILayoutGroup>(object)) return;
    // The recursion has to finish before the actions below: an element that sums up its children's
    // sizes would otherwise read those of the previous layout.
    for (GameObject* child : object.children())
        if (RectTransform* childRect = child->rectTransform()) PerformLayoutCalculation(*childRect, action);
    for (ILayoutElement* element : elements) action(*element);
}

// Parents first, and on each object the controllers of its own rectangle before those of its children.
template <class Action>
void PerformLayoutControl(RectTransform& rect, Action action) {
    const GameObject& object = rect.gameObject();
    if (!object.activeInHierarchy()) return;
    std::vector<ILayoutController*> controllers = EnabledOf<ILayoutController>(object);
    // A stricter stop than in the calculation walk: an object that only offers sizes is measured,
    // but nothing below it is placed from this root.
    if (controllers.empty()) return;
    // Two passes over the same list put self controllers first whatever the component order, so a
    // group places its children inside a rectangle that already has its new size.
    for (ILayoutController* c : controllers)
        if (dynamic_cast<ILayoutSelfController*>(c)) action(*c);
    for (ILayoutController* c : controllers)
        if (!dynamic_cast<ILayoutSelfController*>(c)) action(*c);
    for (GameObject* child : object.children())
        if (RectTransform* childRect = child->rectTransform()) PerformLayoutControl(*childRect, action);
}

// Counts the ancestors: 0 for an object without a parent, 2 for a grandchild of one.
// RebuildPending orders its roots by this.
int Depth(const GameObject& object) {
    int depth = 0;
    for (const GameObject* p = object.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    RectTransform* layoutRoot = &rect;
    // Climbs while the parent has a rectangle, carries no Canvas and has an enabled group, and
    // stops at the first one that fails. For a text in a row in a column under a canvas, the root
    // moves from the text to the row to the column and stays there.
    for (GameObject* parent = rect.gameObject().parent(); parent; parent = parent->parent()) {
        RectTransform* parentRect = parent->rectTransform();
        if (!parentRect || parent->GetComponent<Canvas>() || !HasEnabled<ILayoutGroup>(*parent)) break;
        layoutRoot = parentRect;
    }
    // The climb found no group, so the rectangle itself has to carry a controller, such as a
    // fitter, or there is nothing to place.
    if (layoutRoot == &rect && !HasEnabled<ILayoutController>(rect.gameObject())) return;
    CanvasUpdateRegistry::Install();
    auto& pending = S().pending;
    // Siblings in one group climb to the same root, so ten changed children still leave one entry
    // and cost one layout.
    for (const Ref<RectTransform>& p : pending)
        if (p.get() == layoutRoot) return;
    pending.emplace_back(layoutRoot);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    State& s = S();
    // Only the outermost call clears the flag. A nested call, made by a controller during its own
    // layout, would otherwise end the guard while the outer layout is still running.
    bool outer = !s.rebuilding;
    s.rebuilding = true;
    ++s.rebuilds;
    // The order of the four walks matters: widths are calculated and placed before heights are
    // calculated, so an element whose height depends on its width, like wrapped text, measures
    // with the final width.
    PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    PerformLayoutCalculation(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    PerformLayoutControl(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
    if (outer) s.rebuilding = false;
}

void LayoutRebuilder::RebuildPending() {
    State& s = S();
    // Marks are kept when returning here: they stay in the pending list for a later call.
    if (s.rebuilding) return;
    std::erase_if(s.watched, [](const Ref<LayoutGroup>& g) { return !g; });
    // Walks a copy, so the loop stays valid even if a group is watched or unwatched meanwhile.
    for (const Ref<LayoutGroup>& group : std::vector<Ref<LayoutGroup>>(s.watched))
        if (LayoutGroup* g = group.get(); g && g->isActiveAndEnabled() && g->ChangedSinceLayout())
            if (RectTransform* rect = g->gameObject().rectTransform()) MarkLayoutForRebuild(*rect);
    std::erase_if(s.texts, [](const Ref<Text>& t) { return !t; });
    for (const Ref<Text>& watched : s.texts)
        if (Text* t = watched.get(); t && t->TakeLayoutChange())
            if (RectTransform* rect = t->gameObject().rectTransform()) MarkLayoutForRebuild(*rect);
    std::vector<Ref<RectTransform>> roots;
    // Takes the list away before laying out. Marks made by the layouts below go into the emptied
    // list and wait for the next call, so a layout that marks itself again can't loop here
    // forever.
    roots.swap(s.pending);
    // Must come before the sort, whose comparison dereferences both references.
    std::erase_if(roots, [](const Ref<RectTransform>& r) { return !r; });
    // Outer layouts first: an inner root then sees the sizes its outer layout gave it.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
                         return Depth(a->gameObject()) < Depth(b->gameObject());
                     });
    // Checked again for each root, since laying out an earlier one may have destroyed or
    // deactivated it. An inactive root is dropped here, not kept for later.
    for (const Ref<RectTransform>& root : roots)
        if (RectTransform* r = root.get(); r && r->gameObject().activeInHierarchy())
            ForceRebuildLayoutImmediate(*r);
}

bool LayoutRebuilder::IsRebuildingLayout() {
    return S().rebuilding;
}

int64_t LayoutRebuilder::rebuildCount() {
    return S().rebuilds;
}

void LayoutRebuilder::Watch(LayoutGroup& group) {
    CanvasUpdateRegistry::Install();
    auto& watched = S().watched;
    for (const Ref<LayoutGroup>& g : watched)
        if (g.get() == &group) return;
    watched.emplace_back(&group);
}

void LayoutRebuilder::Unwatch(LayoutGroup& group) {
    // Clears out references to destroyed groups along the way; unwatching a group that isn't in
    // the list changes nothing else.
    std::erase_if(S().watched, [&](const Ref<LayoutGroup>& g) { return !g || g.get() == &group; });
}

void LayoutRebuilder::Watch(Text& text) {
    CanvasUpdateRegistry::Install();
    auto& texts = S().texts;
    for (const Ref<Text>& t : texts)
        if (t.get() == &text) return;
    texts.emplace_back(&text);
}

void LayoutRebuilder::Unwatch(Text& text) {
    std::erase_if(S().texts, [&](const Ref<Text>& t) { return !t || t.get() == &text; });
}

}  // namespace Engine::UI
