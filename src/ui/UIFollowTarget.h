// A marker that follows a world object: projects its target through the game camera onto the interface
// each frame, and reports when the target enters or leaves the view.
#pragma once

#include <optional>
#include <string>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

class UIFollowTarget : public Engine::Component {
public:
    std::string TypeName() const override { return "UIFollowTarget"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    Engine::Events::Event<bool> onChange;  // the new visibility, on the first update and on each change
    Engine::Ref<Engine::Transform> target;
    Engine::Ref<Engine::Camera> gameCamera;  // unset: the main camera
    // Unset: the camera of the canvas the marker is on, or for an overlay canvas (or none) none, world
    // units then being pixels.
    Engine::Ref<Engine::Camera> uiCamera;
    bool disableIfInvisible = true;  // children are active only while the target is in view
    // Once a target it followed is destroyed, so is the marker (a marker still waiting for its first
    // target stays).
    bool destroyWithTarget = true;

    bool isVisible() const { return _visible.value_or(false); }

    // After every object has moved: places the marker over the target (or destroys it with the target).
    // A target level with or behind the camera (where a projection would show it mirrored) counts as out
    // of view and leaves the marker where it was.
    void LateUpdate() override;

private:
    Engine::Camera* InterfaceCamera() const;  // uiCamera, else the marker's canvas's camera (null: pixels)
    std::optional<bool> _visible;             // unknown until the first update
    bool _hadTarget = false;                  // a target has been seen alive
};
