// ThreadSafedQueue: a locked first-in first-out queue of shared objects that refuses null.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "net/BriefLock.h"
#include "net/Errors.h"

namespace Net {

template <class T>
class ThreadSafedQueue {
public:
    void Enqueue(std::shared_ptr<T> item) {
        if (!item) throw ArgumentNullError("Items added to a ThreadSafedQueue cannot be null.");
        std::lock_guard lock(_lock);
        _queue.push_back(std::move(item));
        _count.store(static_cast<int32_t>(_queue.size()));
    }

    // Appends every item of items in order under one lock; refuses the whole batch if one is null.
    void EnqueueAll(std::deque<std::shared_ptr<T>>& items) {
        for (const auto& item : items)
            if (!item) throw ArgumentNullError("Items added to a ThreadSafedQueue cannot be null.");
        std::lock_guard lock(_lock);
        for (auto& item : items) _queue.push_back(std::move(item));
        _count.store(static_cast<int32_t>(_queue.size()));
        items.clear();
    }

    // Sets item to null, then takes the head if there is one.
    bool TryDequeue(std::shared_ptr<T>& item) {
        item = nullptr;
        std::lock_guard lock(_lock);
        if (!_queue.empty()) {
            item = std::move(_queue.front());
            _queue.pop_front();
            _count.store(static_cast<int32_t>(_queue.size()));
        }
        return item != nullptr;
    }

    bool TryPeek(std::shared_ptr<T>& item) const {
        item = nullptr;
        std::lock_guard lock(_lock);
        if (!_queue.empty()) item = _queue.front();
        return item != nullptr;
    }

    // Moves every queued item, oldest first, to the end of items; false when there was none. One lock for
    // a whole batch, so a consumer that drains does not contend with producers once per item.
    bool TryDequeueAll(std::deque<std::shared_ptr<T>>& items) {
        std::lock_guard lock(_lock);
        if (_queue.empty()) return false;
        for (auto& item : _queue) items.push_back(std::move(item));
        _queue.clear();
        _count.store(0);
        return true;
    }

    void Clear() {
        std::lock_guard lock(_lock);
        _queue.clear();
        _count.store(0);
    }

    // A snapshot: may be stale by the time the caller acts on it.
    int32_t Count() const { return _count.load(); }

private:
    std::deque<std::shared_ptr<T>> _queue;
    mutable BriefLock _lock;
    std::atomic<int32_t> _count{0};
};

}  // namespace Net
