// Collections::IndexedPriorityQueue: a min-heap of positions into a caller's key list, so that a key can
// be lowered in place and its position moved up.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "net/Errors.h"
#include "net/collections/PriorityQueue.h"

namespace Collections {

template <class TKey>
class IndexedPriorityQueue {
public:
    // The keys stay the caller's and are read by position; a null list fails with "Keys cannot be null.".
    explicit IndexedPriorityQueue(const std::vector<TKey>* keys) : _keys(keys) {
        if (!keys) throw Net::ArgumentNullError("Keys cannot be null.");
    }

    void Enqueue(int32_t position) {
        _heap.push_back(position);
        _invHeap[position] = static_cast<int32_t>(_heap.size() - 1);
        SiftUp(_heap.size() - 1);
    }

    // The position with the smallest key, removed from the heap.
    int32_t Dequeue() {
        if (_heap.empty()) throw std::out_of_range("The queue is empty.");
        Swap(0, _heap.size() - 1);
        int32_t smallest = _heap.back();
        _heap.pop_back();
        if (!_heap.empty()) SiftDown(0);
        return smallest;
    }

    // After the caller lowered the key at position.
    void Reorder(int32_t position) { SiftUp(static_cast<size_t>(_invHeap.at(position))); }

    int32_t Count() const { return static_cast<int32_t>(_heap.size()); }

private:
    int Compare(size_t a, size_t b) const { return Detail::Compare((*_keys)[_heap[a]], (*_keys)[_heap[b]]); }

    void SiftUp(size_t i) {
        while (i > 0) {
            size_t parent = (i - 1) / 2;
            if (Compare(parent, i) <= 0) return;
            Swap(parent, i);
            i = parent;
        }
    }

    void SiftDown(size_t i) {
        while (2 * i + 1 < _heap.size()) {
            size_t child = 2 * i + 1;
            if (child + 1 < _heap.size() && Compare(child + 1, child) < 0) ++child;
            if (Compare(i, child) <= 0) return;
            Swap(i, child);
            i = child;
        }
    }

    void Swap(size_t a, size_t b) {
        std::swap(_heap[a], _heap[b]);
        _invHeap[_heap[a]] = static_cast<int32_t>(a);
        _invHeap[_heap[b]] = static_cast<int32_t>(b);
    }

    const std::vector<TKey>* _keys;
    std::vector<int32_t> _heap;
    std::unordered_map<int32_t, int32_t> _invHeap;
};

}  // namespace Collections
