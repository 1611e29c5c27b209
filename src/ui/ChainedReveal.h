// Chained reveals of list items, called from animation events: each item's animation turns on the next.
#pragma once

#include <string>

#include "engine/Component.h"

// `Show`: activates the first child of the item after its own parent among its grandparent's children.
// Disabled: deactivates its object unless its parent is the first item, so a reopened list starts again.
class AwakePlayAni : public Engine::Component {
public:
    AwakePlayAni();
    std::string TypeName() const override { return "AwakePlayAni"; }
    void Show();
    void OnDisable() override;
};

// `Alpha`: in a list that is not a grid, reveals the AwakeAlphaAnime components below the second child of
// the next item (all but the last found, inactive ones included), logging what it finds. Disabled: in a
// list that is not a grid, deactivates its object when its item is past the second.
class AwakeAlphaAnime : public Engine::Component {
public:
    AwakeAlphaAnime();
    std::string TypeName() const override { return "AwakeAlphaAnime"; }
    void Alpha();
    void OnDisable() override;
};
