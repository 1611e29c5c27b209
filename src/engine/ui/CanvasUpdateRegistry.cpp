// The interface's end-of-frame update and the elements queued for it.
#include "engine/ui/CanvasUpdateRegistry.h"

#include <vector>

#include "engine/CachedCast.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "engine/ui/LayoutRebuilder.h"

namespace Engine::UI {
namespace {

// Queues components for one pass and takes them through the stages around the layout rebuild.
// Registering first installs PerformUpdate in the current world, then adds the component to the
// queue, which is shared by the whole program.
std::vector<Ref<Component>>& Queue() {
    static std::vector<Ref<Component>> queue;  // main thread only, like the scene
    return queue;
}

void RunStage(const std::vector<Ref<Component>>& elements, CanvasUpdate stage) {
    // The reference is tested again in every stage, because an earlier Rebuild may have destroyed
    // or disabled the component.
    for (const Ref<Component>& ref : elements)
        if (Component* c = ref.get(); c && c->isActiveAndEnabled())
            if (auto* element = CachedCast<ICanvasElement>(c)) element->Rebuild(stage);
}

}  // namespace

void CanvasUpdateRegistry::Install() {
    if (!World::HasCurrent()) return;
    World& world = World::Current();
    // An update function that is already set is kept, so installing repeatedly changes nothing.
    if (!world.canvasUpdate) world.canvasUpdate = &CanvasUpdateRegistry::PerformUpdate;
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Component& element) {
    Install();
    auto& queue = Queue();
    for (const Ref<Component>& queued : queue)
        if (queued.get() == &element) return;
    queue.emplace_back(&element);
}

void CanvasUpdateRegistry::PerformUpdate() {
    // Elements queued while this runs wait for the next frame.
    std::vector<Ref<Component>> elements;
    // The swap leaves the shared queue empty, so a Rebuild that registers an element cannot change
    // the list being looped over, and an element of this pass can queue itself again.
    elements.swap(Queue());
    RunStage(elements, CanvasUpdate::Prelayout);
    LayoutRebuilder::RebuildPending();
    RunStage(elements, CanvasUpdate::Layout);
    RunStage(elements, CanvasUpdate::PostLayout);
    // Unlike the stages, this does not ask whether the component is still active and enabled.
    for (const Ref<Component>& ref : elements)
        if (auto* element = CachedCast<ICanvasElement>(ref.get())) element->LayoutComplete();
}

}  // namespace Engine::UI
