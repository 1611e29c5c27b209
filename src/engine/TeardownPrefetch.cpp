// Prefetching for a batch of teardowns: the memory destroying an object reads, asked for a few objects ahead.
#include <cstddef>
#include <cstdint>

#include "engine/GameObject.h"
#include "engine/PartPool.h"
#include "engine/World.h"

namespace Engine {
namespace {

constexpr uintptr_t kLine = 64;

// Every cache line of [p - 16, p + bytes + 16): freeing a block also reads the allocator's words either side.
void PrefetchBlock(const void* p, size_t bytes, bool forWrite = false) {
    uintptr_t begin = (reinterpret_cast<uintptr_t>(p) - 16) & ~(kLine - 1);
    uintptr_t end = reinterpret_cast<uintptr_t>(p) + bytes + 16;
    for (uintptr_t line = begin; line < end; line += kLine) {
        if (forWrite)
            __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
        else
            __builtin_prefetch(reinterpret_cast<const void*>(line), 0);
    }
}

// Lines [begin, end) of a home; homes start on a line.
void PrefetchLines(const void* begin, const void* end) {
    auto line = reinterpret_cast<uintptr_t>(begin) & ~(kLine - 1);
    for (; line < reinterpret_cast<uintptr_t>(end); line += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}

// The home of an object in the part pool, or null (a component: its object's home is not its own teardown).
const char* HomeOf(const Object* object, bool isGameObject) {
    return isGameObject && PartPool::InHome(object) ? static_cast<const char*>(PartPool::HomeOf(object))
                                                    : nullptr;
}

void PrefetchWrite(const void* p) {
    __builtin_prefetch(p, 1);
}

}  // namespace

// Stage 0 reads nothing but the object's address; each later stage reads only memory an earlier stage asked
// for. The queue holds live objects only (one destroyed before its turn clears its place), so every stage
// may read the object.
void World::PrefetchTeardown(const Object* queued, int stage) const {
    if (!queued) return;
    // An object's home in the part pool holds the parts made after it (transform, components, their tasks):
    // the home's header and the object come in stage 0, the rest of what was carved in stage 1, so those
    // parts cost one round trip after the object instead of one per pointer followed.
    const char* objectEnd = reinterpret_cast<const char*>(queued) + sizeof(GameObject);
    if (stage == 0) {
        // The kind is not known before the object is here: a component gets its home's header and as many
        // lines as an object has, which costs little.
        if (PartPool::InHome(queued)) {
            auto home = static_cast<const char*>(PartPool::HomeOf(queued));
            PrefetchLines(home, home + 1);
            PrefetchLines(queued, objectEnd);
        } else {
            PrefetchBlock(queued, sizeof(GameObject));
        }
        return;
    }
    const char* home = HomeOf(queued, queued->_isGameObject);
    if (home && stage == 1) PrefetchLines(objectEnd, home + PartPool::HomeUsed(home));
    if (!queued->_isGameObject) return;  // a component alone costs little: nothing to fetch ahead
    const auto* go = static_cast<const GameObject*>(queued);
    if (go->_tearingDown) return;
    switch (stage) {
        case 1: {
            PrefetchBlock(go->_components.data(), go->_components.size() * sizeof(void*));
            const SiblingList& siblings = go->_parent ? go->_parent->_children : _roots;
            if (go->_siblingIndex != GameObject::kNoSibling)
                PrefetchWrite(siblings.SlotAddress(go->_siblingIndex));
            PrefetchWrite(&_objects[go->_worldSlot]);
            if (!go->_children.Empty()) PrefetchBlock(go->_children.Data(), sizeof(void*));
            break;
        }
        case 2:
            for (const auto& c : go->_components) {
                PrefetchBlock(c.get(), sizeof(Component));
                // Its slots in the hook lists are read in the next stage, once its line is here.
            }
            break;
        case 3:
            for (const auto& c : go->_components) {
                for (size_t h = 0; h < kHookCount; ++h)
                    if (c->_slots[h] != Component::kNoSlot)
                        PrefetchWrite(_hooks.SlotAddress(h, c->_slots[h]));
                // Its oldest task's entry, which begins the promise in the coroutine frame (two words after
                // the frame's start).
                if (c->_firstTask) PrefetchBlock(c->_firstTask, sizeof(Task::promise_type));
            }
            break;
        case 4:  // the states the tasks' handles share, and the tasks' places in their scheduler's list
            for (const auto& c : go->_components)
                for (const TaskEntry* e = c->_firstTask; e; e = e->nextOfHost) {
                    PrefetchBlock(static_cast<const Task::promise_type*>(e)->state.get(), sizeof(TaskState));
                    if (e->scheduler) PrefetchWrite(e->scheduler->SlotAddress(e->slot));
                }
            break;
        default:
            break;
    }
}

void World::PrefetchTeardownNow(const Object* object) const {
    PartPool::PrefetchHome(object);
    for (int s = 0; s < kPrefetchStages; ++s) PrefetchTeardown(object, s);
}

}  // namespace Engine
