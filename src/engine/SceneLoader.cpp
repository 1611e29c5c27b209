// Two passes: create every object and component, then read fields (so references by path resolve),
// then run the creation hooks of the whole set at once.
#include "engine/SceneLoader.h"

#include <algorithm>
#include <optional>
#include <utility>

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

// How a set of objects is built: as a scene's, as a live copy of a template ("./" paths from its top),
// as an inert template (outside the scene), or as a copy of objects (engine/Instantiate.h).
struct BuildMode {
    bool asTemplate = false;
    bool inert = false;
    const std::vector<Ref<Object>>* copyExternals = nullptr;
};

// The deepest nesting of arrays and objects in `value` (a scalar is 0), walked without recursion so that
// any depth is measured safely; stops counting once past `limit`.
int NestingDepth(const nlohmann::json& value, int limit) {
    std::vector<std::pair<const nlohmann::json*, int>> stack{{&value, 1}};
    int deepest = 0;
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        if (!v->is_structured()) continue;
        deepest = std::max(deepest, depth);
        if (deepest > limit) break;
        for (const auto& child : *v) stack.push_back({&child, depth + 1});
    }
    return deepest;
}

void CheckDocumentDepth(const nlohmann::json& document) {
    if (NestingDepth(document, SceneLoader::MaxDocumentDepth) > SceneLoader::MaxDocumentDepth)
        throw SceneError("scene document nests arrays and objects deeper than " +
                         std::to_string(SceneLoader::MaxDocumentDepth) + " levels");
}

// `level` is the object's depth in the document, 1 for a top object; the recursion is bounded by it.
GameObject* Build(const nlohmann::json& node, GameObject* parent, GameObject* templateRoot, int level,
                  bool inert, std::vector<GameObject*>& created, std::vector<Pending>& pending) {
    if (!node.is_object()) throw SceneError("scene object entry is not a JSON object");
    std::string name = node.value("name", "GameObject");
    if (level > SceneLoader::MaxObjectDepth)
        throw SceneError("object \"" + name + "\" is nested deeper than " +
                         std::to_string(SceneLoader::MaxObjectDepth) + " levels of children");
    bool rect = node.value("rect", false);
    // A template's top object stands outside the scene; its descendants follow it there.
    GameObject& go = inert && !parent ? World::Current().CreateTemplateObject(name, rect)
                                      : GameObject::Create(name, parent, rect);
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
            if (!component)
                throw SceneError("unknown component type \"" + type + "\" on object \"" + name + "\"");
            component->SetEnabled(entry.value("enabled", true));
            Component& c = go.Attach(std::move(component));
            if (entry.contains("fields")) pending.push_back({&c, &entry["fields"], templateRoot});
        }
    }
    if (node.contains("children"))
        for (const auto& child : node["children"])
            Build(child, &go, templateRoot, level + 1, inert, created, pending);
    return &go;
}

// Undoes a failed build: destroys its top objects, found before any is destroyed, since destroying one
// frees its children, which `created` lists too.
void Discard(World& world, const std::vector<GameObject*>& created, GameObject* parent) {
    world.EndLoading({});
    std::vector<GameObject*> tops;
    for (auto* o : created)
        if (!o->parent() || o->parent() == parent) tops.push_back(o);
    for (auto* o : tops) world.DestroyNow(o);
}

std::vector<GameObject*> BuildAll(const nlohmann::json& objects, GameObject* parent, BuildMode mode) {
    World& world = World::Current();
    std::vector<GameObject*> created;
    std::vector<Pending> pending;
    world.BeginLoading();
    try {
        for (const auto& node : objects) Build(node, parent, nullptr, 1, mode.inert, created, pending);
        SceneLoadContext context;
        if (mode.copyExternals) context.SetCopy(mode.copyExternals, &created);
        for (auto& p : pending) {
            context.SetTemplateRoot(mode.asTemplate ? p.templateRoot : nullptr);
            p.component->Deserialize(*p.fields, context);
        }
    } catch (const nlohmann::json::exception& e) {
        Discard(world, created, parent);
        throw SceneError(std::string("bad field in scene document: ") + e.what());
    } catch (...) {
        Discard(world, created, parent);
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
    return Load(Parse(*text, "scene file " + path));
}

nlohmann::json SceneLoader::Parse(const std::string& text, const std::string& what) {
    // The parser itself does not recurse; the limit keeps what it builds within reach of code that does.
    auto limitDepth = [&what](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        bool opens = event == nlohmann::json::parse_event_t::object_start ||
                     event == nlohmann::json::parse_event_t::array_start;
        if (opens && depth >= MaxDocumentDepth)
            throw SceneError(what + " nests arrays and objects deeper than " +
                             std::to_string(MaxDocumentDepth) + " levels");
        return true;
    };
    nlohmann::json document = nlohmann::json::parse(text, limitDepth, false);
    if (document.is_discarded()) throw SceneError(what + " is not valid JSON");
    return document;
}

std::vector<GameObject*> SceneLoader::Load(const nlohmann::json& document) {
    CheckDocumentDepth(document);
    const auto& objects = ObjectsOf(document);
    World::Current().ClearScene();
    return BuildAll(objects, nullptr, {});
}

std::vector<GameObject*> SceneLoader::Add(const nlohmann::json& document) {
    CheckDocumentDepth(document);
    return BuildAll(ObjectsOf(document), nullptr, {});
}

GameObject* SceneLoader::Instantiate(const nlohmann::json& objectTemplate, GameObject* parent) {
    CheckDocumentDepth(objectTemplate);  // before the copy below, which recurses
    const nlohmann::json& node =
        objectTemplate.contains("object") ? objectTemplate["object"] : objectTemplate;
    auto created = BuildAll(nlohmann::json::array({node}), parent,
                            {.asTemplate = true, .inert = false, .copyExternals = nullptr});
    return created.empty() ? nullptr : created.front();
}

GameObject* SceneLoader::BuildTemplate(const nlohmann::json& objectTemplate) {
    CheckDocumentDepth(objectTemplate);
    const nlohmann::json& node =
        objectTemplate.contains("object") ? objectTemplate["object"] : objectTemplate;
    auto created = BuildAll(nlohmann::json::array({node}), nullptr,
                            {.asTemplate = true, .inert = true, .copyExternals = nullptr});
    return created.empty() ? nullptr : created.front();
}

GameObject* SceneLoader::BuildCopy(const nlohmann::json& object, GameObject* parent,
                                   const std::vector<Ref<Object>>& externals) {
    auto created = BuildAll(nlohmann::json::array({object}), parent,
                            {.asTemplate = true, .inert = false, .copyExternals = &externals});
    return created.empty() ? nullptr : created.front();
}

}  // namespace Engine
