// The current press's pointer data.
#include "ui/CustomStandaloneInputModule.h"

#include "engine/Input.h"

// Prefers the base module's own press data and otherwise builds a new object on each call, so
// changes to that one are not kept.
std::shared_ptr<Engine::EventSystems::PointerEventData> CustomStandaloneInputModule::GetMouseButtonDownData()
    const {
    if (auto data = StandaloneInputModule::GetMouseButtonDownData()) return data;
    auto fresh = std::make_shared<Engine::EventSystems::PointerEventData>(nullptr);
    fresh->pointerId = -1;
    fresh->position = Engine::Input::mousePosition();
    return fresh;
}
