// What a component's Deserialize reads its fields with: typed values and references to objects by path.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace Engine {

class SceneLoadContext {
public:
    // `root` is the object a template is instantiated under; paths starting with "./" are resolved from
    // the template's own top object, others from the scene roots (inactive objects included).
    explicit SceneLoadContext(GameObject* templateRoot = nullptr) : _templateRoot(templateRoot) {}
    void SetTemplateRoot(GameObject* root) { _templateRoot = root; }

    GameObject* ResolveObject(const std::string& path) const;
    template <class T>
    T* ResolveComponent(const std::string& path) const {
        GameObject* o = ResolveObject(path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    bool Read(const nlohmann::json& f, const char* key, float& out) const;
    bool Read(const nlohmann::json& f, const char* key, double& out) const;
    bool Read(const nlohmann::json& f, const char* key, int& out) const;
    bool Read(const nlohmann::json& f, const char* key, bool& out) const;
    bool Read(const nlohmann::json& f, const char* key, std::string& out) const;
    bool Read(const nlohmann::json& f, const char* key, Vector2& out) const;
    bool Read(const nlohmann::json& f, const char* key, Vector3& out) const;
    bool Read(const nlohmann::json& f, const char* key, Color& out) const;
    bool Read(const nlohmann::json& f, const char* key, Ref<GameObject>& out) const;
    template <class T>
    bool ReadComponent(const nlohmann::json& f, const char* key, Ref<T>& out) const {
        if (!f.contains(key) || !f[key].is_string()) return false;
        out = ResolveComponent<T>(f[key].get<std::string>());
        return true;
    }

private:
    GameObject* _templateRoot;
};

// Finds an object below the roots by a path of names ("HotFixCanvas/HotFixUI"), inactive ones too.
GameObject* FindByPath(const std::string& path);

}  // namespace Engine
