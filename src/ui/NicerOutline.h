// NicerOutline: an outline of eight copies (the four corners and the four sides), smoother than Outline's
// four on round and thin glyphs. ModifyMesh (its engine base's) makes the same eight copies of a mesh.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Effects.h"

class NicerOutline : public Engine::UI::Shadow {
public:
    std::string TypeName() const override { return "NicerOutline"; }
    bool IsA(const std::string& typeName) const override {
        return typeName == "NicerOutline" || Engine::UI::Shadow::IsA(typeName);
    }
    // (±x, ±y), then (±x, 0) and (0, ±y), with (x, y) the effect distance.
    void AppendOffsets(std::vector<Engine::Vector2>& offsets) const override;
};
