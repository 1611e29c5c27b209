// A component a button's click calls to play the button-click sound.
#pragma once

#include <string>

#include "engine/Component.h"

// The scene's binding of the click: a Button on the same object calls PlaySound on each click.
class SoundButtonExtension : public Engine::Component {
public:
    std::string TypeName() const override { return "SoundButtonExtension"; }
    void Awake() override;
    // AudioMgr::PlayBtnSound.
    void PlaySound();
};
