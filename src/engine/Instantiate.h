// Copies of objects: a live object or an object template copied, with its children and components, into
// the scene.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class GameObject;
class Transform;
class SceneSaveContext;

// The copy is live: its components' creation hooks run as after a scene load (Awake and OnEnable now for
// active objects, Start before the next frame); inactive objects stay inactive. Each component is copied
// through its Serialize and Deserialize; references into the original's tree point at the copy's own
// objects and components, others (and assets) at the same targets. Names, tags, layers and activation are
// copied. Throws SceneError, creating nothing, when a component's type is not in the component registry
// (it could not be made again); std::invalid_argument when `parent` is part of a template.
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);

// The object's tree as a template document's object, its references written by `context` (whose root is
// normally `object`).
nlohmann::json SerializeObject(const GameObject& object, SceneSaveContext& context);

}  // namespace Engine
