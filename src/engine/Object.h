// Base of every scene object and component: a name, an instance id and a liveness cell that Ref<T> reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int64_t GetInstanceID() const { return _instanceId; }
    virtual const std::string& name() const { return _name; }
    virtual void SetName(std::string name) { _name = std::move(name); }
    // True once Destroy has been asked for; the object is freed at the end of the frame.
    bool destroyRequested() const { return _destroyRequested; }

    // Schedules destruction at the end of the frame (GameObject or Component).
    static void Destroy(Object* object);
    // Destroys at once.
    static void DestroyImmediate(Object* object);

    // Made when a weak handle first asks for it: an object nobody refers to weakly costs no allocation.
    const std::shared_ptr<Object*>& aliveCell() const;

protected:
    friend class World;
    std::string _name;
    bool _destroyRequested = false;

private:
    int64_t _instanceId;
    mutable std::shared_ptr<Object*> _alive;
};

}  // namespace Engine
