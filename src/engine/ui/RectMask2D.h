// RectMask2D: the graphics below its object are drawn only inside its rectangle, and the pointer reaches
// them only there.
#pragma once

#include <string>

#include "engine/Component.h"

namespace Engine::UI {

// The clip is the rectangle's box on the screen (for a turned rectangle, the box around its corners);
// nested masks clip to the overlap of theirs. The mask's own object is clipped too.
class RectMask2D : public Component {
public:
    std::string TypeName() const override { return "RectMask2D"; }
};

}  // namespace Engine::UI
