// ThreadSafedStack: a locked last-in first-out stack of shared objects that refuses null.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "net/BriefLock.h"
#include "net/Errors.h"

namespace Net {

template <class T>
class ThreadSafedStack {
public:
    void Push(std::shared_ptr<T> item) {
        if (!item) throw ArgumentNullError("Items added to a ThreadSafedStack cannot be null.");
        std::lock_guard lock(_lock);
        _stack.push_back(std::move(item));
        _count.store(static_cast<int32_t>(_stack.size()));
    }

    // Sets item to null, then takes the top if there is one.
    bool TryPop(std::shared_ptr<T>& item) {
        item = nullptr;
        std::lock_guard lock(_lock);
        if (!_stack.empty()) {
            item = std::move(_stack.back());
            _stack.pop_back();
            _count.store(static_cast<int32_t>(_stack.size()));
        }
        return item != nullptr;
    }

    bool TryPeek(std::shared_ptr<T>& item) const {
        item = nullptr;
        std::lock_guard lock(_lock);
        if (!_stack.empty()) item = _stack.back();
        return item != nullptr;
    }

    void Clear() {
        std::lock_guard lock(_lock);
        _stack.clear();
        _count.store(0);
    }

    // Whether this very object is on the stack.
    bool Contains(const std::shared_ptr<T>& item) const {
        std::lock_guard lock(_lock);
        return std::find(_stack.begin(), _stack.end(), item) != _stack.end();
    }

    // Removes, under the lock, every item `drop` holds true for, keeping the others in order; returns how
    // many went. `drop` must not use the stack.
    template <class Pred>
    int32_t RemoveWhere(Pred drop) {
        std::lock_guard lock(_lock);
        auto kept = std::remove_if(_stack.begin(), _stack.end(), drop);
        auto removed = static_cast<int32_t>(_stack.end() - kept);
        _stack.erase(kept, _stack.end());
        _count.store(static_cast<int32_t>(_stack.size()));
        return removed;
    }

    // A snapshot: may be stale by the time the caller acts on it.
    int32_t Count() const { return _count.load(); }

private:
    std::vector<std::shared_ptr<T>> _stack;
    mutable BriefLock _lock;
    std::atomic<int32_t> _count{0};
};

}  // namespace Net
