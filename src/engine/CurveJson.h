// Curves in scene and template documents: an array of keys, each [time, value], [time, value, inTangent,
// outTangent] or {"time", "value", "inTangent", "outTangent"}.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/AnimationCurve.h"

namespace Engine {

// Throws std::invalid_argument naming what is wrong for anything but such an array.
AnimationCurve CurveFromJson(const nlohmann::json& keys);
// The array form with four numbers per key, which CurveFromJson reads back to the same curve.
nlohmann::json CurveToJson(const AnimationCurve& curve);

}  // namespace Engine
