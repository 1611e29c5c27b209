// CallbackList: a multicast list of subscribers; adding and removing swaps in a whole new list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Net {

template <class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;
    using Subscription = uint64_t;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // Adds a subscriber from any thread; returns what Remove takes.
    Subscription Add(Callback callback) {
        std::lock_guard lock(_lock);
        Subscription id = ++_nextId;
        auto next = std::make_shared<List>(_list ? *_list : List{});
        next->push_back({id, std::move(callback)});
        _list = std::move(next);
        return id;
    }

    // Removes a subscriber; an unknown id does nothing.
    void Remove(Subscription id) {
        std::lock_guard lock(_lock);
        if (!_list) return;
        auto next = std::make_shared<List>();
        for (const auto& entry : *_list)
            if (entry.id != id) next->push_back(entry);
        if (next->size() != _list->size()) _list = std::move(next);
    }

    bool HasSubscribers() const {
        auto current = Snapshot();
        return current && !current->empty();
    }

    // Calls every subscriber of the list as it was when the call began, in the order they were added; a
    // subscriber may add or remove subscribers (itself too) while it runs.
    void Invoke(Args... args) const {
        auto current = Snapshot();
        if (!current) return;
        for (const auto& entry : *current) entry.callback(args...);
    }

private:
    struct Entry {
        Subscription id;
        Callback callback;
    };
    using List = std::vector<Entry>;

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard lock(_lock);
        return _list;
    }

    // The list is never changed in place: a change makes a new list and swaps it in under the lock, so
    // an Invoke that took the old one goes on undisturbed.
    mutable std::mutex _lock;
    std::shared_ptr<const List> _list;
    Subscription _nextId = 0;
};

}  // namespace Net
