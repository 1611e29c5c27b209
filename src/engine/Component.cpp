// Component state and its link to the world.
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/World.h"

namespace Engine {

// Links a component to its object, its world and the task scheduler. Destruction stops the hosted
// tasks before leaving the world, so none outlives its host. Name, tag and transform are forwarded
// to the GameObject without a null check, so they need an attached component.
Component::~Component() {
    TaskScheduler::StopAll(this);
    if (_world) _world->Unregister(this);
}

Transform& Component::transform() const {
    return _gameObject->transform();
}
const std::string& Component::name() const {
    return _gameObject->name();
}
void Component::SetName(std::string name) {
    _gameObject->SetName(std::move(name));
}
const std::string& Component::tag() const {
    return _gameObject->tag();
}
bool Component::CompareTag(const std::string& tag) const {
    return _gameObject->CompareTag(tag);
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Stored before the hooks are called, so isActiveAndEnabled already gives the new answer
    // inside them, and kept even when the hooks are skipped below.
    _enabled = enabled;
    // Not attached yet, part of a template, inactive or loading: the hooks wait (or never run).
    if (!_gameObject || _gameObject->inert() || !_gameObject->activeInHierarchy() ||
        World::Current().loading())
        return;
    if (enabled)
        World::Current().EnableComponent(this);
    else
        World::Current().DisableComponent(this);
}

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject->activeInHierarchy();
}

void Component::Deserialize(const nlohmann::json&, SceneLoadContext&) {}
void Component::Serialize(nlohmann::json&, SceneSaveContext&) const {}

TaskHandle Component::StartCoroutine(Task task) {
    return World::Current().Tasks().Start(std::move(task), this);
}
void Component::StopAllCoroutines() {
    TaskScheduler::StopAll(this);
}

void Component::RegisterMessage(const std::string& operation, MessageHandler handler) {
    if (!_messages) _messages = std::make_unique<std::map<std::string, MessageHandler>>();
    (*_messages)[operation] = std::move(handler);
}
// The pointer leads into the map, whose nodes do not move when others are added. Registering the
// same operation again assigns in place, so a pointer kept from before then reaches the new
// handler.
const Component::MessageHandler* Component::FindMessageHandler(const std::string& operation) const {
    if (!_messages) return nullptr;
    auto it = _messages->find(operation);
    return it == _messages->end() ? nullptr : &it->second;
}

}  // namespace Engine
