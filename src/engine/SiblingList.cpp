// Sibling lists with holes: each object knows its index, so leaving costs O(1) and reading its index too.
#include "engine/SiblingList.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace Engine {

void SiblingList::Append(GameObject* object) {
    if (_holes > 0 && _holes * 2 >= _items.size()) Compact();  // after as many removals: O(1) amortised
    object->_siblingIndex = _items.size();
    _items.push_back(object);
}

void SiblingList::Remove(GameObject* object) {
    _items[object->_siblingIndex] = nullptr;
    object->_siblingIndex = GameObject::kNoSibling;
    ++_holes;
    if (_holes == _items.size()) {  // nothing left: no need to wait for a read
        _items.clear();
        _holes = 0;
    }
}

void SiblingList::Move(GameObject* object, size_t index) {
    Compact();
    size_t from = object->_siblingIndex;
    index = std::min(index, _items.size() - 1);
    if (from < index)
        std::rotate(_items.begin() + from, _items.begin() + from + 1, _items.begin() + index + 1);
    else
        std::rotate(_items.begin() + index, _items.begin() + from, _items.begin() + from + 1);
    Renumber(std::min(from, index), std::max(from, index) + 1);
}

void SiblingList::Compact() const {
    if (_holes == 0) return;
    std::erase(_items, nullptr);
    _holes = 0;
    Renumber(0, _items.size());
}

void SiblingList::Renumber(size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i) _items[i]->_siblingIndex = i;
}

}  // namespace Engine
