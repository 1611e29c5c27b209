// Weak handle to an engine object: reads as null once the object is destroyed.
#pragma once

#include <memory>

#include "engine/Object.h"

namespace Engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _cell(object ? object->aliveCell() : nullptr), _typed(object) {}
    Ref(T& object) : Ref(&object) {}
    // Goes through get(), so a handle whose object is gone converts to a null one.
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (_cell && *_cell) ? _typed : nullptr; }
    T* operator->() const { return get(); }
    // Needs a live object, as operator-> does; test the handle first.
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Compares what the handles read now, so two handles to different destroyed objects are equal.
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    // Shared with the object, so the cell can still be read after the object is gone.
    std::shared_ptr<Object*> _cell;
    T* _typed = nullptr;
};

}  // namespace Engine
