// Scenes and object templates as JSON documents (format in docs/scene-format.md).
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace Engine {

class GameObject;

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SceneLoader {
public:
    // Limits that keep a hostile document from exhausting the stack: arrays and objects nest at most
    // MaxDocumentDepth levels in the JSON text, and scene objects (through "children") at most
    // MaxObjectDepth levels, a top object being level 1. A deeper document is a SceneError.
    static constexpr int MaxDocumentDepth = 1024;
    static constexpr int MaxObjectDepth = 256;

    // Parses a scene or template document's text; throws SceneError for text that is not JSON or that nests
    // deeper than MaxDocumentDepth (checked while parsing, so nothing deeper is ever built). `what` names
    // the text in the message ("scene file demo/scenes/boot.json").
    static nlohmann::json Parse(const std::string& text, const std::string& what);
    // Replaces the scene: objects that do not survive scene loads are destroyed, then the document's
    // objects are created. Throws SceneError for unreadable text, bad structure, unknown types or a
    // document past the nesting limits (for a document given as JSON as well).
    static std::vector<GameObject*> LoadFile(const std::string& path);
    static std::vector<GameObject*> Load(const nlohmann::json& document);
    // Adds the document's objects to the current scene without clearing it.
    static std::vector<GameObject*> Add(const nlohmann::json& document);
    // Creates a copy of an object template ({"object": {...}} or a bare object) under `parent`.
    static GameObject* Instantiate(const nlohmann::json& objectTemplate, GameObject* parent = nullptr);
    // Builds a template's inert object tree (GameObject::inert): outside the scene, no hooks run.
    static GameObject* BuildTemplate(const nlohmann::json& objectTemplate);
    // Builds a copy from SerializeObject's output (engine/Instantiate.h), live, under `parent`; `externals`
    // are the objects its "#ext:k" references name.
    static GameObject* BuildCopy(const nlohmann::json& object, GameObject* parent,
                                 const std::vector<Ref<Object>>& externals);
};

}  // namespace Engine
