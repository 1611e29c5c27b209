// The ordered children of an object, or the roots of a world: removal is O(1), leaving a hole closed on the
// next read, or on an append once holes are half the list (a list only ever added to and removed from,
// never read, stays within twice its live objects).
#pragma once

#include <cstddef>
#include <vector>

namespace Engine {

class GameObject;

class SiblingList {
public:
    // The live objects in order (holes closed first).
    const std::vector<GameObject*>& Items() const {
        if (_holes > 0) Compact();
        return _items;
    }
    bool Empty() const { return _items.size() == _holes; }
    size_t slots() const { return _items.size(); }  // live objects and holes
    // Where a member's slot is (its sibling index) and where the members are, for prefetching.
    const void* SlotAddress(size_t index) const { return _items.data() + index; }
    const void* Data() const { return _items.data(); }
    void Append(GameObject* object);
    // Takes the object out; it must be in this list (its sibling index says where).
    void Remove(GameObject* object);
    // Moves a member to an index among the live objects (clamped).
    void Move(GameObject* object, size_t index);

private:
    void Compact() const;
    void Renumber(size_t from, size_t to) const;

    mutable std::vector<GameObject*> _items;
    mutable size_t _holes = 0;
};

}  // namespace Engine
