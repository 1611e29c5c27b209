// Slides a panel's items in from the left each time it is enabled.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"

class ToggleEnable : public Engine::Component {
public:
    std::string TypeName() const override { return "ToggleEnable"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    // Which children take part: 1 every child, 2 those at even positions, anything else none.
    int Type = 2;
    std::vector<Engine::Ref<Engine::RectTransform>> anime;  // each selected child's first child
    std::vector<Engine::Vector3> pos;                       // where each starts: 250 to the left

    // Before the first frame: selects the items (the first enable comes before it and finds none).
    void Start() override;
    // One sequence moving each item, in turn, to local x = 0 over 0.1 s.
    void OnEnable() override;
    // Puts each item back at its starting place.
    void OnDisable() override;

private:
    std::shared_ptr<Engine::Tweening::Sequence> _slide;  // the slide under way, stopped on disable
};
