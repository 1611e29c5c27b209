// Building a template's inert tree on demand, and its end with the asset.
#include "engine/ObjectTemplate.h"

#include <exception>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"

namespace Engine {

// Builds the template's object tree when first asked for and takes it down with the asset, through
// the world that built it.
ObjectTemplate::~ObjectTemplate() {
    if (GameObject* o = _object.get()) _world->DestroyTemplate(o);
}

GameObject* ObjectTemplate::object() {
    if (GameObject* o = _object.get()) return o;
    // A missing world is not recorded as a failure, so a later call can still build; a document
    // that failed is not tried again.
    if (_failed || !World::HasCurrent()) return nullptr;
    try {
        GameObject* o = SceneLoader::BuildTemplate(SceneLoader::Parse(text(), "object template " + name()));
        _object = o;
        _world = &World::Current();
        return o;
    } catch (const std::exception& e) {
        _failed = true;
        Debug::LogError(std::string("object template ") + name() + " does not build: " + e.what());
        return nullptr;
    }
}

}  // namespace Engine
