// Object identity and liveness.
#include "engine/Object.h"

#include <atomic>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace Engine {
namespace {
std::atomic<int64_t> g_nextId{1};
}

Object::Object() : _instanceId(g_nextId++) {}
Object::~Object() {
    if (_queueSlot != kNotQueued && World::HasCurrent()) World::Current().Unqueue(this);
    if (_alive) *_alive = nullptr;
}

const std::shared_ptr<Object*>& Object::aliveCell() const {
    if (!_alive) _alive = std::make_shared<Object*>(const_cast<Object*>(this));
    return _alive;
}

namespace {
// A template's objects and components go with their asset only: a copy made later must find it whole.
// The kind comes from the object's flag: a dynamic_cast per request costs a large teardown more than the rest
// of the request.
const GameObject* TemplateOf(const Object* object, bool isGameObject) {
    const GameObject* go = isGameObject ? static_cast<const GameObject*>(object) : nullptr;
    if (!go)
        if (auto* c = dynamic_cast<const Component*>(object)) go = &c->gameObject();
    return go && go->inert() ? go : nullptr;
}

[[gnu::cold, gnu::noinline]] void RefuseTemplatePart(const Object* object) {
    Debug::LogError("Destroying an object template is not permitted: " + object->name() +
                    " goes when its asset is released");
}

bool RefusedAsTemplatePart(const Object* object, bool isGameObject) {
    if (!TemplateOf(object, isGameObject)) return false;
    RefuseTemplatePart(object);
    return true;
}
}  // namespace

// Gameplay calls this for objects anywhere in memory: the object's first line is its only read, and the
// path is short, so the processor overlaps the misses of many calls in a row.
void Object::Destroy(Object* object) {
    if (!object || object->_destroyRequested) return;
    bool templatePart = object->_isGameObject ? static_cast<const GameObject*>(object)->inert()
                                              : TemplateOf(object, false) != nullptr;
    if (templatePart) return RefuseTemplatePart(object);
    World::Current().RequestDestroy(object);
}
void Object::DestroyImmediate(Object* object) {
    // Before the first read of the object: its home's lines then come in one round trip with the object's.
    PartPool::PrefetchHome(object);
    if (object && !RefusedAsTemplatePart(object, object->_isGameObject)) World::Current().DestroyNow(object);
}

}  // namespace Engine
