// An image whose hit area is the polygon of the 2D collider on its object.
#pragma once

#include <string>

#include "engine/PolygonCollider2D.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/Widgets.h"

// The pointer hits it where the point, projected through the event camera onto the plane of the image's
// rectangle, falls in the collider (its world x and y). Without a collider it is hit as a plain image; a
// point that cannot be projected onto that plane (the view runs along it, or meets it behind the camera)
// is no hit.
class PolygonImage : public Engine::UI::Image, public Engine::UI::ICanvasRaycastFilter {
public:
    std::string TypeName() const override { return "PolygonImage"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "PolygonImage" || Image::IsA(typeName);
    }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    void Awake() override;  // takes the collider on the object
    bool IsRaycastLocationValid(Engine::Vector2 screenPoint,
                                const Engine::Camera* eventCamera) const override;

    // Kept for scripts; the hit test does not use it.
    Engine::Ref<Engine::Transform> root;
    // The collider the hit test uses: the one taken when created, else one added since (null for none).
    Engine::PolygonCollider2D* polygonCollider() const;

private:
    mutable Engine::Ref<Engine::PolygonCollider2D> _polygonCollider;
};
