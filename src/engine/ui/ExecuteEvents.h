// Delivery of an event to the handlers on an object, and the search for the object that handles it.
#pragma once

#include <vector>

#include "engine/CachedCast.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/EventData.h"

namespace Engine::EventSystems::ExecuteEvents {

// Whether an enabled component on an active object handles events of kind Handler.
template <class Handler>
bool CanHandle(const GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    for (const auto& component : object.components())
        if (component->isActiveAndEnabled() && CachedCast<Handler>(component.get())) return true;
    return false;
}

// The nearest object, `start` or one of its parents, that handles the event; null when none does.
template <class Handler>
GameObject* GetEventHandler(GameObject* start) {
    for (GameObject* o = start; o; o = o->parent())
        if (CanHandle<Handler>(*o)) return o;
    return nullptr;
}

// Calls `method` on every enabled handler on `target`. Handlers are gathered first, so one that adds,
// removes or destroys components (or the object) does not upset the others; those destroyed or disabled by
// an earlier handler are skipped. Returns whether any was called.
template <class Handler, class Data>
bool Execute(GameObject* target, Data& data, void (Handler::*method)(Data&)) {
    if (!target || !target->activeInHierarchy()) return false;
    std::vector<Ref<Component>> handlers;
    for (const auto& component : target->components())
        if (CachedCast<Handler>(component.get())) handlers.emplace_back(component.get());
    bool called = false;
    for (const Ref<Component>& ref : handlers) {
        Component* component = ref.get();
        if (!component || !component->isActiveAndEnabled()) continue;
        (CachedCast<Handler>(component)->*method)(data);
        called = true;
    }
    return called;
}

// Whether `object` carries an enabled handler of kind Handler (active or not: the caller decides).
template <class Handler>
bool HasHandler(const GameObject* object) {
    if (!object) return false;
    for (const auto& component : object->components())
        if (component->isActiveAndEnabled() && CachedCast<Handler>(component.get())) return true;
    return false;
}

// Execute on the nearest object from `start` upwards that handles the event; returns that object or null.
template <class Handler, class Data>
GameObject* ExecuteHierarchy(GameObject* start, Data& data, void (Handler::*method)(Data&)) {
    GameObject* target = GetEventHandler<Handler>(start);
    if (target) Execute<Handler>(target, data, method);
    return target;
}

}  // namespace Engine::EventSystems::ExecuteEvents
