// Base of every scene object, component and asset: an instance id and a liveness cell that Ref<T> reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/PartPool.h"

namespace Engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects and components are made in the part pool, beside the other parts made with them; the size a
    // virtual destructor passes is the dynamic type's. Over-aligned types get plain aligned heap blocks.
    static void* operator new(size_t bytes) { return PartPool::Allocate(bytes); }
    static void* operator new(size_t bytes, std::align_val_t align) { return ::operator new(bytes, align); }
    static void operator delete(void* block, size_t bytes) noexcept { PartPool::Free(block, bytes); }
    // The unsized form: clang declares the sized global ones only with -fsized-deallocation.
    static void operator delete(void* block, size_t, std::align_val_t align) noexcept {
        ::operator delete(block, align);
    }

    int64_t GetInstanceID() const { return _instanceId; }
    // A scene object and an asset hold their name; a component reads its object's (so it carries none).
    virtual const std::string& name() const = 0;
    virtual void SetName(std::string name) = 0;
    // True once Destroy has been asked for; the object is freed at the end of the frame.
    bool destroyRequested() const { return _destroyRequested; }

    // Schedules destruction at the end of the frame (GameObject or Component).
    static void Destroy(Object* object);
    // Destroys at once.
    static void DestroyImmediate(Object* object);

    // Made when a weak handle first asks for it: an object nobody refers to weakly costs no allocation.
    const std::shared_ptr<Object*>& aliveCell() const;

private:
    int64_t _instanceId;
    mutable std::shared_ptr<Object*> _alive;

protected:
    friend class World;
    static constexpr uint32_t kNotQueued = UINT32_MAX;
    // Last, so a derived class's small fields fill the padding after them: a component's flags share its
    // cache line with the identity and the liveness cell, which teardown reads anyway.
    bool _destroyRequested = false;
    bool _isGameObject = false;  // set by GameObject: teardown tells the kinds apart without a dynamic_cast
    // Its place in the world's queue of pending destruction: the queue holds plain pointers, and an object
    // destroyed before its turn clears its place.
    uint32_t _queueSlot = kNotQueued;
};

}  // namespace Engine
