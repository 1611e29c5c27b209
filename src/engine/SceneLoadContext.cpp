// Typed field reads for scene documents.
#include "engine/SceneLoadContext.h"

#include "engine/SceneLoader.h"
#include "engine/World.h"

namespace Engine {

// Turns the JSON fields of a scene document into typed values and object pointers. Each Read
// checks the key and the JSON type first and returns false, with the output untouched, if either
// does not fit. Reference texts go through ResolveObject, which tries a copy's exact "#" forms,
// then paths below the template's top object, then FindByPath from the scene roots. The template
// top and the copy's two lists are borrowed pointers, so they must be set before the fields are
// read and stay alive until then.
GameObject* FindByPath(const std::string& path) {
    auto slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    for (GameObject* root : World::Current().roots()) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        // Roots may share a name: when "A/B/C" finds no "B/C" below the first root "A", the next
        // root "A" is tried.
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

Object* SceneLoadContext::ResolveToken(const std::string& path) const {
    // Without a copy's object list no "#" text is a token, so the callers go on to treat it as a
    // path.
    if (path.size() < 2 || path[0] != '#' || !_created) return nullptr;
    auto number = [](const std::string& text, size_t from, size_t to) -> long {
        // Nine digits at most keep the sum at 999999999, which fits a 32-bit long; an empty range
        // is -1, not 0.
        if (from >= to || to - from > 9) return -1;
        long n = 0;
        for (size_t i = from; i < to; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    if (path.rfind("#ext:", 0) == 0) {
        long k = number(path, 5, path.size());
        return _externals && k >= 0 && static_cast<size_t>(k) < _externals->size() ? (*_externals)[k].get()
                                                                                   : nullptr;
    }
    size_t colon = path.find(':');
    // "#12:3" has its colon at 3, so this reads 12 from positions 1 and 2, and the part after the
    // colon picks component 3 of object 12.
    long n = number(path, 1, colon == std::string::npos ? path.size() : colon);
    if (n < 0 || static_cast<size_t>(n) >= _created->size()) return nullptr;
    GameObject* o = (*_created)[n];
    if (colon == std::string::npos) return o;
    long c = number(path, colon + 1, path.size());
    return c >= 0 && static_cast<size_t>(c) < o->components().size() ? o->components()[c].get() : nullptr;
}

GameObject* SceneLoadContext::ResolveObject(const std::string& path) const {
    if (Object* exact = ResolveToken(path)) {
        if (auto* o = dynamic_cast<GameObject*>(exact)) return o;
        if (auto* c = dynamic_cast<Component*>(exact)) return &c->gameObject();
        // An exact target that is neither object nor component, such as an asset, ends the search
        // here instead of being looked up as a path.
        return nullptr;
    }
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
    // The conversion follows T, so 2.7 read into an int becomes 2.
    out = f[key].get<T>();
    return true;
}
float At(const nlohmann::json& a, size_t i, float fallback) {
    // A missing or non-numeric element keeps the old value: [5] read into (1, 2, 3) gives (5, 2,
    // 3).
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
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, Quaternion& out) const {
    if (!f.contains(key) || !f[key].is_array()) return false;
    out = {At(f[key], 0, out.x), At(f[key], 1, out.y), At(f[key], 2, out.z), At(f[key], 3, out.w)};
    return true;
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, Color& out) const {
    if (!f.contains(key) || !f[key].is_array()) return false;
    out = {At(f[key], 0, out.r), At(f[key], 1, out.g), At(f[key], 2, out.b), At(f[key], 3, out.a)};
    return true;
}
bool SceneLoadContext::Read(const nlohmann::json& f, const char* key, Ref<GameObject>& out) const {
    if (!f.contains(key) || !(f[key].is_string() || f[key].is_null())) return false;
    // A path that names nothing clears the reference and still returns true: the result tells that
    // the field was present, not that its target was found.
    out = f[key].is_null() ? nullptr : ResolveObject(f[key].get<std::string>());
    return true;
}

void SceneLoadContext::ListError(const std::string& owner, const char* key, const char* what) {
    throw SceneError(owner + ": " + key + " " + what);
}

}  // namespace Engine
