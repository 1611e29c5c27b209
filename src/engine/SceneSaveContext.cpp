// Field writes and reference texts for Serialize.
#include "engine/SceneSaveContext.h"

#include <algorithm>

namespace Engine {
namespace {
// Writes vectors and colours as JSON arrays and turns pointers into texts that SceneLoadContext
// resolves again. The constructor numbers the tree once, each object before its children, and
// references are looked up in that numbering. Targets outside it go to External, whose list grows
// with each new one, so it is complete only after the last field is written. The tree must keep
// its shape meanwhile, since the numbers have to match the order in which the copy is built.
void AddTree(const GameObject* o, std::unordered_map<const GameObject*, int>& out) {
    out.emplace(o, static_cast<int>(out.size()));
    for (const GameObject* child : o->children()) AddTree(child, out);
}
}  // namespace

SceneSaveContext::SceneSaveContext(const GameObject* root) : _root(root) {
    if (root) AddTree(root, _tree);
}

void SceneSaveContext::Write(nlohmann::json& f, const char* key, Vector2 v) const {
    f[key] = {v.x, v.y};
}
void SceneSaveContext::Write(nlohmann::json& f, const char* key, Vector3 v) const {
    f[key] = {v.x, v.y, v.z};
}
void SceneSaveContext::Write(nlohmann::json& f, const char* key, Color v) const {
    f[key] = {v.r, v.g, v.b, v.a};
}

int SceneSaveContext::IndexInTree(const GameObject* target) const {
    auto it = _tree.find(target);
    return it == _tree.end() ? -1 : it->second;
}

nlohmann::json SceneSaveContext::Reference(const GameObject* target) {
    if (!target) return nullptr;
    int index = IndexInTree(target);
    if (index < 0) return External(target);
    if (target == _root) return ".";
    std::string path;
    // Builds the path from the end: "C", then "B/C". The walk is sure to meet _root because the
    // target was found in its tree.
    for (const GameObject* o = target; o != _root; o = o->parent())
        path = path.empty() ? o->name() : o->name() + "/" + path;
    // Paths find the first child of a name: a later namesake needs its place instead.
    Transform* found = _root->transform().Find(path);
    if (found && &found->gameObject() == target) return "./" + path;
    return "#" + std::to_string(index);
}

nlohmann::json SceneSaveContext::Reference(const Component* target, bool firstOfItsType) {
    if (!target) return nullptr;
    const GameObject& owner = target->gameObject();
    int index = IndexInTree(&owner);
    if (index < 0) return External(target);
    // The object's text is enough here, as loading it with ResolveComponent takes the first
    // component of the type.
    if (firstOfItsType) return Reference(&owner);
    const auto& components = owner.components();
    auto it = std::find_if(components.begin(), components.end(), [&](auto& c) { return c.get() == target; });
    return "#" + std::to_string(index) + ":" + std::to_string(it - components.begin());
}

nlohmann::json SceneSaveContext::External(const Object* target) {
    if (!target) return nullptr;
    auto it = std::find_if(_externals.begin(), _externals.end(),
                           [&](const Ref<Object>& r) { return r.get() == target; });
    size_t k = static_cast<size_t>(it - _externals.begin());
    // k was taken before the append, so it is already the new entry's index; a repeated target
    // reuses its old one.
    if (it == _externals.end()) _externals.emplace_back(const_cast<Object*>(target));
    return "#ext:" + std::to_string(k);
}

}  // namespace Engine
