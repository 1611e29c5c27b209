// Giving images of one picture one layout: the first image of each picture below "Canvas" is the model.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Transform.h"

// Marks the images that take part.
class CopyRectTransformItem : public Engine::Component {
public:
    std::string TypeName() const override { return "CopyRectTransformItem"; }
};

class CopyRectTransform : public Engine::Component {
public:
    std::string TypeName() const override { return "CopyRectTransform"; }
    // Picture name to the rectangles showing it, in the order the names were first met.
    std::vector<std::pair<std::string, std::vector<Engine::Ref<Engine::RectTransform>>>> AllRect;
    // Collects the marked images below the active "Canvas" and copies each group's first layout onto the
    // others (anchors, pivot, offsets, position and width; each keeps its height). Once.
    void Start() override;
};
