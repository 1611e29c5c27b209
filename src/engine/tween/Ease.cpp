// Easing curves, written out: each maps 0 to 0 and 1 to 1.
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Engine::Tweening {

// Reshapes progress along a chosen curve and converts curves to and from their names. Apply does
// not clamp t, so keeping it within 0..1 is up to the caller. The two name functions share one
// table indexed by the enum's value.
float Apply(Ease ease, float t) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump where they meet.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic: {
            float u = 1 - t;
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        }
        case Ease::InSine:
            return 1 - std::cos(t * pi / 2);
        case Ease::OutSine:
            return std::sin(t * pi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(t * pi)) / 2;
    }
    // Reached only by a value that is no enumerator.
    return t;
}

namespace {
// Order and count must match the Ease enum, because the index is the enum's value: 3 is InOutQuad
// in both.
constexpr std::array<const char*, 10> kNames = {"Linear",  "InQuad",   "OutQuad",    "InOutQuad",
                                                "InCubic", "OutCubic", "InOutCubic", "InSine",
                                                "OutSine", "InOutSine"};
}

const char* EaseName(Ease ease) {
    return kNames[static_cast<size_t>(ease)];
}

std::optional<Ease> EaseFromName(const std::string& name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace Engine::Tweening
