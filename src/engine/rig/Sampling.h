// Sampling an animation at a time onto a skeleton: linear between keys, held before the first and after the
// last.
#pragma once

#include "engine/rig/RigData.h"
#include "engine/rig/Skeleton.h"

namespace Engine::Rig {

// Sets what the animation keys, from the setup pose: translate adds to the setup position, rotate to the
// setup rotation, scale multiplies the setup scale, colour replaces the slot's. Unkeyed values are left.
void ApplyAnimation(const RigAnimation& animation, float time, Skeleton& skeleton);

}  // namespace Engine::Rig
