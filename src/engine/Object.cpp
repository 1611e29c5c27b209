// Object identity and liveness.
#include "engine/Object.h"

#include <atomic>

#include "engine/World.h"

namespace Engine {
namespace {
std::atomic<int64_t> g_nextId{1};
}

Object::Object() : _instanceId(g_nextId++), _alive(std::make_shared<Object*>(this)) {}
Object::~Object() { *_alive = nullptr; }

void Object::Destroy(Object* object) {
    if (object && !object->_destroyRequested) World::Current().RequestDestroy(object);
}
void Object::DestroyImmediate(Object* object) {
    if (object) World::Current().DestroyNow(object);
}

}  // namespace Engine
