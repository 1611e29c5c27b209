// Collections::PriorityQueue: a binary min-heap; pointer-like elements are ordered by what they point to.
#pragma once

#include <compare>
#include <cstdint>
#include <utility>
#include <vector>

#include "net/Errors.h"

namespace Collections {

namespace Detail {
template <class T>
concept PointerLike = requires(const T& t) {
    t == nullptr;
    *t;
};

// Negative when a is smaller than b, zero when equal, positive when greater.
template <class T>
int Compare(const T& a, const T& b) {
    std::weak_ordering order = [&] {
        if constexpr (PointerLike<T>)
            return std::weak_ordering(*a <=> *b);
        else
            return std::weak_ordering(a <=> b);
    }();
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
}  // namespace Detail

template <class T>
class PriorityQueue {
public:
    void Enqueue(T item) {
        if constexpr (Detail::PointerLike<T>) {
            if (item == nullptr)
                throw Net::ArgumentNullError("Items added to a PriorityQueue cannot be null.");
        }
        _heap.push_back(std::move(item));
        SiftUp(_heap.size() - 1);
    }

    // Takes the smallest item; false (item left as it was reset) when empty.
    bool TryDequeue(T& item) {
        item = T{};
        if (_heap.empty()) return false;
        item = Dequeue();
        return true;
    }

    // Removes the first item equal to item; false if there is none.
    bool Remove(const T& item) {
        for (size_t i = 0; i < _heap.size(); ++i) {
            if (!(_heap[i] == item)) continue;
            size_t last = _heap.size() - 1;
            Swap(i, last);
            _heap.pop_back();
            if (i < _heap.size()) {
                SiftUp(i);
                SiftDown(i);
            }
            return true;
        }
        return false;
    }

    void Clear() { _heap.clear(); }
    int32_t Count() const { return static_cast<int32_t>(_heap.size()); }

private:
    T Dequeue() {
        Swap(0, _heap.size() - 1);
        T smallest = std::move(_heap.back());
        _heap.pop_back();
        if (!_heap.empty()) SiftDown(0);
        return smallest;
    }

    void SiftUp(size_t i) {
        while (i > 0) {
            size_t parent = (i - 1) / 2;
            if (Detail::Compare(_heap[parent], _heap[i]) <= 0) return;
            Swap(parent, i);
            i = parent;
        }
    }

    void SiftDown(size_t i) {
        while (2 * i + 1 < _heap.size()) {
            size_t child = 2 * i + 1;
            if (child + 1 < _heap.size() && Detail::Compare(_heap[child + 1], _heap[child]) < 0) ++child;
            if (Detail::Compare(_heap[i], _heap[child]) <= 0) return;
            Swap(i, child);
            i = child;
        }
    }

    void Swap(size_t a, size_t b) {
        if (_heap[a] == _heap[b]) return;  // equal items are not reordered
        std::swap(_heap[a], _heap[b]);
    }

    std::vector<T> _heap;
};

}  // namespace Collections
