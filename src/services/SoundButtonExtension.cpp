// SoundButtonExtension: the click sound of a button.
#include "services/SoundButtonExtension.h"

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"
#include "services/AudioMgr.h"

// Subscribes the click sound to the Button on the same object; without one, nothing is registered.
void SoundButtonExtension::Awake() {
    if (auto* button = gameObject().GetComponent<Engine::UI::Button>()) {
        // The listener holds a Ref, checked at each click, because the button may outlive this
        // component.
        Engine::Ref<SoundButtonExtension> self(this);
        button->onClick.AddListener([self] {
            if (SoundButtonExtension* extension = self.get()) extension->PlaySound();
        });
    }
}

void SoundButtonExtension::PlaySound() {
    AudioMgr::PlayBtnSound();
}
