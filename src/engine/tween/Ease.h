// Easing functions of the tween library: progress 0..1 in, eased progress out.
#pragma once

#include <optional>
#include <string>

namespace Engine::Tweening {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine
};

// The library's default: fast at first, slowing to the end.
constexpr Ease DefaultEase = Ease::OutQuad;

float Apply(Ease ease, float t);
const char* EaseName(Ease ease);
std::optional<Ease> EaseFromName(const std::string& name);

}  // namespace Engine::Tweening
