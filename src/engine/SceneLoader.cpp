// Two passes: create every object and component, then read fields (so references by path resolve),
// then run the creation hooks of the whole set at once.
#include "engine/SceneLoader.h"

#include <optional>

#include "engine/ComponentRegistry.h"
#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/World.h"

namespace Engine {
namespace {

struct Pending {
    Component* component;
    const nlohmann::json* fields;
    GameObject* templateRoot;
};

GameObject* Build(const nlohmann::json& node, GameObject* parent, GameObject* templateRoot,
                  std::vector<GameObject*>& created, std::vector<Pending>& pending) {
    if (!node.is_object()) throw SceneError("scene object entry is not a JSON object");
    std::string name = node.value("name", "GameObject");
    GameObject& go = GameObject::Create(name, parent, node.value("rect", false));
    if (!templateRoot) templateRoot = &go;
    created.push_back(&go);
    go.SetTag(node.value("tag", std::string("Untagged")));
    go.SetLayer(node.value("layer", 0));
    if (node.value("surviveSceneLoad", false)) go.DontDestroyOnLoad();
    if (!node.value("active", true)) go.SetActive(false);
    if (node.contains("transform")) pending.push_back({&go.transform(), &node["transform"], templateRoot});
    if (node.contains("components")) {
        for (const auto& entry : node["components"]) {
            std::string type = entry.value("type", "");
            auto component = ComponentRegistry::Create(type);
            if (!component) throw SceneError("unknown component type \"" + type + "\" on object \"" + name + "\"");
            component->SetEnabled(entry.value("enabled", true));
            Component& c = go.Attach(std::move(component));
            if (entry.contains("fields")) pending.push_back({&c, &entry["fields"], templateRoot});
        }
    }
    if (node.contains("children"))
        for (const auto& child : node["children"]) Build(child, &go, templateRoot, created, pending);
    return &go;
}

std::vector<GameObject*> BuildAll(const nlohmann::json& objects, GameObject* parent, bool asTemplate) {
    World& world = World::Current();
    std::vector<GameObject*> created;
    std::vector<Pending> pending;
    world.BeginLoading();
    try {
        for (const auto& node : objects) Build(node, parent, nullptr, created, pending);
        SceneLoadContext context;
        for (auto& p : pending) {
            context.SetTemplateRoot(asTemplate ? p.templateRoot : nullptr);
            p.component->Deserialize(*p.fields, context);
        }
    } catch (const nlohmann::json::exception& e) {
        world.EndLoading({});
        for (auto* o : created)
            if (!o->parent() || o->parent() == parent) world.DestroyNow(o);
        throw SceneError(std::string("bad field in scene document: ") + e.what());
    } catch (...) {
        world.EndLoading({});
        for (auto* o : created)
            if (!o->parent() || o->parent() == parent) world.DestroyNow(o);
        throw;
    }
    world.EndLoading(created);
    return created;
}

const nlohmann::json& ObjectsOf(const nlohmann::json& document) {
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        throw SceneError("scene document has no \"objects\" array");
    return document["objects"];
}

}  // namespace

std::vector<GameObject*> SceneLoader::LoadFile(const std::string& path) {
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) throw SceneError("cannot read scene file " + path);
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded()) throw SceneError("scene file " + path + " is not valid JSON");
    return Load(document);
}

std::vector<GameObject*> SceneLoader::Load(const nlohmann::json& document) {
    const auto& objects = ObjectsOf(document);
    World::Current().ClearScene();
    return BuildAll(objects, nullptr, false);
}

std::vector<GameObject*> SceneLoader::Add(const nlohmann::json& document) {
    return BuildAll(ObjectsOf(document), nullptr, false);
}

GameObject* SceneLoader::Instantiate(const nlohmann::json& objectTemplate, GameObject* parent) {
    const nlohmann::json& node = objectTemplate.contains("object") ? objectTemplate["object"] : objectTemplate;
    auto created = BuildAll(nlohmann::json::array({node}), parent, true);
    return created.empty() ? nullptr : created.front();
}

}  // namespace Engine
