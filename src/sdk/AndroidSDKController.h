// A component with no state and no operations, so that a scene's "SDKControl" can carry it.
#pragma once

#include "engine/Component.h"

class AndroidSDKController : public Engine::Component {
public:
    std::string TypeName() const override { return "AndroidSDKController"; }
};
