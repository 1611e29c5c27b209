// The engine's event: an ordered list of listeners that C++ code and scripts add to, remove from and invoke.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine::Events {

// What AddListener hands back: names one registration, for RemoveListener.
using ListenerId = uint64_t;

// The listeners of one event, shared between the event and the script handles of it, so a script that
// keeps `button.onClick` after the button is gone holds a list that no longer fires rather than a
// dangling one.
//
// Invoke calls the listeners present when it starts, in the order they were added. A listener added
// during an invoke waits for the next one; a listener removed during an invoke, before its turn, is not
// called. An invoke from inside a listener (re-entrance) runs a full pass of its own.
template <class... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() = default;
    // A copy holds the live registrations (the same closures) and is not invoking.
    ListenerList(const ListenerList& other) : _lastId(other._lastId) {
        for (const Entry& e : other._entries)
            if (e.listener) _entries.push_back(e);
    }
    ListenerList& operator=(const ListenerList&) = delete;

    // `key` groups registrations for RemoveListener(key): a script's function, an owner's `this`. A null
    // key belongs to no group.
    ListenerId AddListener(Listener listener, const void* key = nullptr) {
        ListenerId id = ++_lastId;
        _entries.push_back({id, key, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    // Removes the one registration AddListener returned `id` for; false when there was none.
    bool RemoveListener(ListenerId id) {
        return RemoveWhere([id](const Entry& e) { return e.id == id; });
    }
    // Removes every registration made with `key`; false when there was none.
    bool RemoveListenersWithKey(const void* key) {
        if (!key) return false;
        return RemoveWhere([key](const Entry& e) { return e.key == key; });
    }
    void RemoveAllListeners() {
        if (_invoking > 0) {
            for (Entry& e : _entries) e.listener.reset();
            _dirty = true;
        } else {
            _entries.clear();
        }
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const Entry& e : _entries) n += e.listener ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        InvokeScope scope(*this);
        const size_t count = _entries.size();  // later additions wait for the next invoke
        for (size_t i = 0; i < count; ++i) {
            // Hold the listener while it runs: it may remove itself, which would free its closure.
            std::shared_ptr<Listener> listener = _entries[i].listener;
            if (listener) (*listener)(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        const void* key;
        std::shared_ptr<Listener> listener;  // null once removed during an invoke
    };
    struct InvokeScope {
        ListenerList& list;
        explicit InvokeScope(ListenerList& l) : list(l) { ++list._invoking; }
        ~InvokeScope() {
            if (--list._invoking == 0 && list._dirty) {
                std::erase_if(list._entries, [](const Entry& e) { return !e.listener; });
                list._dirty = false;
            }
        }
    };
    template <class Pred>
    bool RemoveWhere(Pred pred) {
        bool removed = false;
        for (Entry& e : _entries)
            if (e.listener && pred(e)) {
                e.listener.reset();
                removed = true;
            }
        if (!removed) return false;
        if (_invoking > 0)
            _dirty = true;  // the running pass indexes the list: close the holes after it
        else
            std::erase_if(_entries, [](const Entry& e) { return !e.listener; });
        return true;
    }

    std::vector<Entry> _entries;
    ListenerId _lastId = 0;
    int _invoking = 0;
    bool _dirty = false;
};

// An event as a member of a component (Button.onClick, Slider.onValueChanged). Copying an event copies
// its listeners into a list of its own.
template <class... Args>
class Event {
public:
    using List = ListenerList<Args...>;
    using Listener = typename List::Listener;

    Event() : _list(std::make_shared<List>()) {}
    Event(const Event& other) : _list(std::make_shared<List>(*other._list)) {}
    Event& operator=(const Event& other) {
        if (this != &other) _list = std::make_shared<List>(*other._list);
        return *this;
    }

    ListenerId AddListener(Listener listener, const void* key = nullptr) {
        return _list->AddListener(std::move(listener), key);
    }
    bool RemoveListener(ListenerId id) { return _list->RemoveListener(id); }
    bool RemoveListenersWithKey(const void* key) { return _list->RemoveListenersWithKey(key); }
    void RemoveAllListeners() { _list->RemoveAllListeners(); }
    size_t listenerCount() const { return _list->listenerCount(); }
    void Invoke(Args... args) const {
        std::shared_ptr<List> list = _list;  // a listener may destroy the event's owner
        list->Invoke(args...);
    }

    // The shared list, for script handles.
    const std::shared_ptr<List>& list() const { return _list; }
    // Makes the event that list (a script assigning an event it made): listeners added to either reach both.
    void Share(std::shared_ptr<List> list) {
        if (list) _list = std::move(list);
    }

private:
    std::shared_ptr<List> _list;
};

}  // namespace Engine::Events
