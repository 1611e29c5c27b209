// Object identity and liveness.
#include "engine/Object.h"

#include <atomic>

#include "engine/World.h"

namespace Engine {
namespace {
std::atomic<int64_t> g_nextId{1};
}

Object::Object() : _instanceId(g_nextId++) {}
Object::~Object() {
    if (_alive) *_alive = nullptr;
}

const std::shared_ptr<Object*>& Object::aliveCell() const {
    if (!_alive) _alive = std::make_shared<Object*>(const_cast<Object*>(this));
    return _alive;
}

void Object::Destroy(Object* object) {
    if (object && !object->_destroyRequested) World::Current().RequestDestroy(object);
}
void Object::DestroyImmediate(Object* object) {
    if (object) World::Current().DestroyNow(object);
}

}  // namespace Engine
