// demo: the analytics test screen, a menu of buttons each calling one operation of the analytics client.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

// Takes no part in the game: a tester places it in a scene to send the client's calls one by one and see
// them reach the collector.
class demo : public Engine::Component {
public:
    std::string TypeName() const override { return "demo"; }
    static constexpr int kWindowId = 123457;
    // The operations, in the menu's order, by the names the client gives them.
    static const char* const kOperations[];
    static constexpr int kOperationCount = 10;
    // Calls the operation at `index` of kOperations with the screen's sample values and logs its name.
    void Call(int index);
    void OnGUI() override;

private:
    Engine::Rect _windowRect{20, 20, 320, 600};
};
