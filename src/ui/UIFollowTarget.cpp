// Projecting the target onto the interface and reporting visibility changes.
#include "ui/UIFollowTarget.h"

#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"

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
        if (destroyWithTarget && !gameObject().destroyRequested()) Engine::Object::Destroy(&gameObject());
        return;
    }
    Engine::Camera* camera = gameCamera ? gameCamera.get() : Engine::Camera::main();
    if (!camera) return;  // nothing to project through yet
    const Engine::Vector3 p = camera->WorldToViewportPoint(followed->position());
    const bool visible = p.z > 0 && p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;

    if (Engine::Camera* ui = uiCamera.get()) {
        // Keeps the marker's own depth in front of the interface camera.
        const float depth = ui->WorldToViewportPoint(transform().position()).z;
        transform().SetPosition(ui->ViewportToWorldPoint({p.x, p.y, depth}));
    } else {
        transform().SetPosition({p.x * static_cast<float>(Engine::Screen::width()),
                                 p.y * static_cast<float>(Engine::Screen::height()),
                                 transform().position().z});
    }

    if (_visible == visible) return;
    _visible = visible;
    if (disableIfInvisible)
        // A copy: a child's enable hook may change the list.
        for (Engine::GameObject* child : std::vector(gameObject().children())) child->SetActive(visible);
    onChange.Invoke(visible);
}
