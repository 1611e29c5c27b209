// Scenes and object templates as JSON documents (format in docs/scene-format.md).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

class GameObject;

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneLoader {
public:
    // Replaces the scene: objects that do not survive scene loads are destroyed, then the document's
    // objects are created. Throws SceneError for unreadable text, bad structure or unknown types.
    static std::vector<GameObject*> LoadFile(const std::string& path);
    static std::vector<GameObject*> Load(const nlohmann::json& document);
    // Adds the document's objects to the current scene without clearing it.
    static std::vector<GameObject*> Add(const nlohmann::json& document);
    // Creates a copy of an object template ({"object": {...}} or a bare object) under `parent`.
    static GameObject* Instantiate(const nlohmann::json& objectTemplate, GameObject* parent = nullptr);
};

}  // namespace Engine
