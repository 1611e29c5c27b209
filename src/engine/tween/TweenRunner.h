// The component that plays the tweens of a world: one per world, on a hidden object that survives scene
// loads, made when the first tween is played.
#pragma once

#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/tween/Tween.h"

namespace Engine::Tweening {

class TweenRunner : public Component {
public:
    std::string TypeName() const override { return "TweenRunner"; }
    // The current world's runner, made on first use.
    static TweenRunner& Current();

    void Add(const std::shared_ptr<Tween>& tween);
    int KillTweensOf(const Object& target, bool complete);
    size_t Count() const;

    // Advances every tween by the frame's game time; a tween made during this frame waits for the next.
    void Update() override;

private:
    std::vector<std::shared_ptr<Tween>> _tweens;
};

}  // namespace Engine::Tweening
