// Instantiate: the original written as a template document through its components' Serialize, then built
// live under the parent.
#include "engine/Instantiate.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/SceneSaveContext.h"

namespace Engine {

// Copies an object by writing its whole tree to a JSON document and having SceneLoader build new
// objects from it. SerializeObject recurses through the children with a single shared context,
// which gathers what the copy needs to resolve references leading out of the tree. Writing
// finishes before building starts, so a failure while writing leaves the scene untouched.
nlohmann::json SerializeObject(const GameObject& object, SceneSaveContext& context) {
    nlohmann::json node = {{"name", object.name()},
                           {"tag", object.tag()},
                           {"layer", object.layer()},
                           {"active", object.activeSelf()},
                           {"rect", object.rectTransform() != nullptr},
                           {"surviveSceneLoad", object.survivesSceneLoad()}};
    nlohmann::json transform = nlohmann::json::object();
    object.transform().Serialize(transform, context);
    node["transform"] = std::move(transform);
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : object.components()) {
        // The transform is already written under its own key; listing it here too would describe
        // it twice.
        if (c.get() == &object.transform()) continue;
        std::string type = c->TypeName();
        // Tested before the component is serialized, so an unregistered type stops the copy with
        // the object's name in the message.
        if (!ComponentRegistry::Has(type))
            throw SceneError("cannot copy component \"" + type + "\" of object \"" + object.name() +
                             "\": its type is not in the component registry");
        nlohmann::json fields = nlohmann::json::object();
        c->Serialize(fields, context);
        components.push_back({{"type", type}, {"enabled", c->enabled()}, {"fields", std::move(fields)}});
    }
    node["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    // Children are written in sibling order, and the same context goes down with them.
    for (const GameObject* child : object.children()) children.push_back(SerializeObject(*child, context));
    node["children"] = std::move(children);
    return node;
}

GameObject& Instantiate(const GameObject& original, Transform* parent) {
    GameObject* parentObject = parent ? &parent->gameObject() : nullptr;
    if (parentObject && parentObject->inert())
        throw std::invalid_argument("Instantiate: a copy cannot be placed inside an object template");
    SceneSaveContext context(&original);
    // The document is complete before anything is created, so a parent inside the original's own
    // tree is fine: the new copy cannot end up in what is being copied.
    nlohmann::json node = SerializeObject(original, context);
    // externals() is read only now because serialization fills it.
    GameObject* copy = SceneLoader::BuildCopy(node, parentObject, context.externals());
    return *copy;
}

}  // namespace Engine
