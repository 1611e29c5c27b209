// CallbackList: a multicast list of subscribers; adding and removing swaps the whole list atomically.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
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
        Subscription id = _nextId.fetch_add(1) + 1;
        auto current = _list.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            next->push_back({id, callback});
            if (_list.compare_exchange_weak(current, std::move(next))) return id;
        }
    }

    // Removes a subscriber; an unknown id does nothing.
    void Remove(Subscription id) {
        auto current = _list.load();
        for (;;) {
            if (!current) return;
            auto next = std::make_shared<List>();
            for (const auto& entry : *current)
                if (entry.id != id) next->push_back(entry);
            if (next->size() == current->size()) return;
            if (_list.compare_exchange_weak(current, std::move(next))) return;
        }
    }

    bool HasSubscribers() const {
        auto current = _list.load();
        return current && !current->empty();
    }

    // Calls every subscriber of the list as it was when the call began, in the order they were added.
    void Invoke(Args... args) const {
        auto current = _list.load();
        if (!current) return;
        for (const auto& entry : *current) entry.callback(args...);
    }

private:
    struct Entry {
        Subscription id;
        Callback callback;
    };
    using List = std::vector<Entry>;

    std::atomic<std::shared_ptr<const List>> _list;
    std::atomic<Subscription> _nextId{0};
};

}  // namespace Net
