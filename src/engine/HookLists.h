// The components the world calls for each hook, in registration order; removal is O(1) and leaves a hole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ComponentHooks.h"

namespace Engine {

class Component;

class HookLists {
public:
    // Appends the component to the list of every hook its class overrides.
    void Add(Component* component);
    // Takes it out of every list it is in; safe to call again or during a pass.
    void Remove(Component* component);
    // Calls fn for each component in the hook's list, skipping holes; components added meanwhile wait for
    // the next pass, as one pass over a list that only grows at its end would have them.
    template <class Fn>
    void ForEach(Hook hook, Fn&& fn) {
        const std::vector<Component*>& list = _lists[static_cast<size_t>(hook)];
        PassScope scope(_passes);
        for (size_t i = 0, count = list.size(); i < count; ++i)
            if (Component* c = list[i]) fn(c);
    }
    // Closes the holes of the lists that are at least half holes (once per frame); not while a pass runs.
    void Compact();
    size_t Count(Hook hook) const;
    // Where a slot of a hook's list is, for prefetching before a removal writes it.
    const void* SlotAddress(size_t hook, uint32_t slot) const { return _lists[hook].data() + slot; }

private:
    struct PassScope {
        int& passes;
        explicit PassScope(int& p) : passes(p) { ++passes; }
        ~PassScope() { --passes; }
    };
    void CompactIfHalfHoles(size_t list);

    std::array<std::vector<Component*>, kHookCount> _lists;
    std::array<size_t, kHookCount> _holes{};
    int _passes = 0;
};

}  // namespace Engine
