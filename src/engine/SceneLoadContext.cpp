// Typed field reads for scene documents.
#include "engine/SceneLoadContext.h"

#include "engine/World.h"

namespace Engine {

GameObject* FindByPath(const std::string& path) {
    auto slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (GameObject* root : World::Current().roots()) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

GameObject* SceneLoadContext::ResolveObject(const std::string& path) const {
    if (path.rfind("./", 0) == 0 && _templateRoot) {
        std::string rest = path.substr(2);
        if (rest.empty()) return _templateRoot;
        Transform* t = _templateRoot->transform().Find(rest);
        return t ? &t->gameObject() : nullptr;
    }
    if (path == "." && _templateRoot) return _templateRoot;
    return FindByPath(path);
}

namespace {
template <class T>
bool ReadNumber(const nlohmann::json& f, const char* key, T& out) {
    if (!f.contains(key) || !f[key].is_number()) return false;
    out = f[key].get<T>();
    return true;
}
float At(const nlohmann::json& a, size_t i, float fallback) {
    return a.size() > i && a[i].is_number() ? a[i].get<float>() : fallback;
}
}  // namespace

bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, float& out) const {
    return ReadNumber(f, key, out);
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, double& out) const {
    return ReadNumber(f, key, out);
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, int& out) const {
    return ReadNumber(f, key, out);
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, bool& out) const {
    if (!f.contains(key) || !f[key].is_boolean()) return false;
    out = f[key].get<bool>();
    return true;
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, std::string& out) const {
    if (!f.contains(key) || !f[key].is_string()) return false;
    out = f[key].get<std::string>();
    return true;
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, Vector2& out) const {
    if (!f.contains(key) || !f[key].is_array()) return false;
    out = {At(f[key], 0, out.x), At(f[key], 1, out.y)};
    return true;
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, Vector3& out) const {
    if (!f.contains(key) || !f[key].is_array()) return false;
    out = {At(f[key], 0, out.x), At(f[key], 1, out.y), At(f[key], 2, out.z)};
    return true;
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, Color& out) const {
    if (!f.contains(key) || !f[key].is_array()) return false;
    out = {At(f[key], 0, out.r), At(f[key], 1, out.g), At(f[key], 2, out.b), At(f[key], 3, out.a)};
    return true;
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, Ref<GameObject>& out) const {
    if (!f.contains(key) || !f[key].is_string()) return false;
    out = ResolveObject(f[key].get<std::string>());
    return true;
}

}  // namespace Engine
