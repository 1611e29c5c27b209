// ThreadSafedQueue: a locked first-in first-out queue of shared objects that refuses null.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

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

    void Clear() {
        std::lock_guard lock(_lock);
        _queue.clear();
        _count.store(0);
    }

    // A snapshot: may be stale by the time the caller acts on it.
    int32_t Count() const { return _count.load(); }

private:
    std::deque<std::shared_ptr<T>> _queue;
    mutable std::mutex _lock;
    std::atomic<int32_t> _count{0};
};

}  // namespace Net
