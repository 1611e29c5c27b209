// The eight offsets of the nicer outline.
#include "ui/NicerOutline.h"

void NicerOutline::AppendOffsets(std::vector<Engine::Vector2>& offsets) const {
    const Engine::Vector2 d = effectDistance;
    offsets.insert(
        offsets.end(),
        {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}, {d.x, 0}, {-d.x, 0}, {0, d.y}, {0, -d.y}});
}
