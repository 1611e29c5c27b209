// Projecting the target onto the interface and reporting visibility changes.
#include "ui/UIFollowTarget.h"

#include <cmath>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "engine/ui/Widgets.h"

// Turns a world position into a marker position once a frame, by way of viewport coordinates,
// where 0 to 1 spans the view on each axis. LateUpdate first settles whether the target still
// lives, then places the marker, and last compares visibility with the remembered value, so
// children and listeners are touched only on a change. Placement and visibility are separate: a
// target in front of the camera but off to the side still moves the marker.
void UIFollowTarget::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ctx.ReadComponent(f, "target", target);
    ctx.ReadComponent(f, "gameCamera", gameCamera);
    ctx.ReadComponent(f, "uiCamera", uiCamera);
    ctx.Read(f, "disableIfInvisible", disableIfInvisible);
    ctx.Read(f, "destroyWithTarget", destroyWithTarget);
}

void UIFollowTarget::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "target", target);
    ctx.WriteComponent(f, "gameCamera", gameCamera);
    ctx.WriteComponent(f, "uiCamera", uiCamera);
    ctx.Write(f, "disableIfInvisible", disableIfInvisible);
    ctx.Write(f, "destroyWithTarget", destroyWithTarget);
}

void UIFollowTarget::LateUpdate() {
    Engine::Transform* followed = target.get();
    if (!followed || followed->gameObject().destroyRequested()) {
        // Without _hadTarget, a marker whose target is assigned later would destroy itself on its
        // first update.
        if (_hadTarget && destroyWithTarget && !gameObject().destroyRequested())
            Engine::Object::Destroy(&gameObject());
        return;
    }
    _hadTarget = true;
    Engine::Camera* camera = gameCamera ? gameCamera.get() : Engine::Camera::main();
    if (!camera) return;  // nothing to project through yet
    const Engine::Vector3 p = camera->WorldToViewportPoint(followed->position());
    // Behind the camera (or level with it) a projection shows the target mirrored, or nowhere.
    const bool projected = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.z > 0;
    // The edges count as in view: x = 1 is visible, x = 1.01 is not.
    const bool visible = projected && p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;

    if (projected) {
        if (Engine::Camera* ui = InterfaceCamera()) {
            // Keeps the marker's own depth in front of the interface camera.
            const float depth = ui->WorldToViewportPoint(transform().position()).z;
            transform().SetPosition(ui->ViewportToWorldPoint({p.x, p.y, depth}));
        } else {
            // With no interface camera, viewport fractions become pixels: x = 0.5 on a screen 1920
            // wide gives 960. The marker's z is kept.
            transform().SetPosition({p.x * static_cast<float>(Engine::Screen::width()),
                                     p.y * static_cast<float>(Engine::Screen::height()),
                                     transform().position().z});
        }
    }

    // An empty optional equals neither true nor false, so the first update gets past this line
    // whatever the result.
    if (_visible == visible) return;
    // Stored before the children and listeners run, so isVisible() already gives them the new
    // value.
    _visible = visible;
    if (disableIfInvisible)
        // A copy: a child's enable hook may change the list.
        for (Engine::GameObject* child : std::vector(gameObject().children())) child->SetActive(visible);
    onChange.Invoke(visible);
}

Engine::Camera* UIFollowTarget::InterfaceCamera() const {
    if (Engine::Camera* ui = uiCamera.get()) return ui;
    const Engine::GameObject* top = &gameObject();
    // Overwritten at each canvas met on the way up, so the outermost one supplies the camera.
    const Engine::UI::Canvas* canvas = nullptr;
    for (const Engine::GameObject* o = top; o; o = o->parent())
        if (auto* c = o->GetComponent<Engine::UI::Canvas>()) canvas = c;
    return canvas ? canvas->screenCamera() : nullptr;
}
