// Walks up a transform's parents once and computes its world matrix and rectangle top-down.
#pragma once

#include "engine/Math.h"
#include "engine/Matrix4x4.h"

namespace Engine {

class Transform;

namespace TransformChain {

// The world matrix of `t` (every link's local matrix, from the root down).
Matrix4x4 World(const Transform& t);
// The rectangle of `t` in its own space (zero for a plain transform).
Rect OwnRect(const Transform& t);
// For a root: lets its components place it (a canvas over the screen) and returns the zero rectangle its
// placement is measured in. For any other transform: the zero rectangle, nothing done.
Rect DrivenRoot(const Transform& t);

}  // namespace TransformChain
}  // namespace Engine
