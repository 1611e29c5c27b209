// Hook lists with holes: each component knows its slot in each list, so leaving one costs O(1).
#include "engine/HookLists.h"

#include "engine/Component.h"

namespace Engine {

void HookLists::Add(Component* c) {
    for (size_t h = 0; h < _lists.size(); ++h) {
        if (!(c->_hooks & HookBit(static_cast<Hook>(h))) || c->_slots[h] != Component::kNoSlot) continue;
        if (_passes == 0) CompactIfHalfHoles(h);  // a world that is not stepping keeps its lists small too
        c->_slots[h] = static_cast<uint32_t>(_lists[h].size());
        _lists[h].push_back(c);
    }
}

void HookLists::Remove(Component* c) {
    for (size_t h = 0; h < _lists.size(); ++h) {
        uint32_t& slot = c->_slots[h];
        if (slot == Component::kNoSlot) continue;
        _lists[h][slot] = nullptr;
        slot = Component::kNoSlot;
        ++_holes[h];
    }
}

void HookLists::Compact() {
    if (_passes > 0) return;
    for (size_t h = 0; h < _lists.size(); ++h) CompactIfHalfHoles(h);
}

// Closing the holes renumbers every component left in the list, so it waits until the holes are at least as
// many: its cost is then at most twice the removals since the last time, and a pass never skips more holes
// than it calls components.
void HookLists::CompactIfHalfHoles(size_t h) {
    std::vector<Component*>& list = _lists[h];
    if (_holes[h] == 0 || _holes[h] * 2 < list.size()) return;
    size_t kept = 0;
    for (Component* c : list) {
        if (!c) continue;
        c->_slots[h] = static_cast<uint32_t>(kept);
        list[kept++] = c;
    }
    list.resize(kept);
    _holes[h] = 0;
}

size_t HookLists::Count(Hook hook) const {
    size_t h = static_cast<size_t>(hook);
    return _lists[h].size() - _holes[h];
}

}  // namespace Engine
