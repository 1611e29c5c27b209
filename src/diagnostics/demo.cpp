// The analytics test screen: one button per operation of the analytics client, called directly.
#include "diagnostics/demo.h"

#include "engine/Debug.h"
#include "engine/render/Gui.h"
#include "sdk/TapDBClient.h"
#include "shell/BuildSettings.h"
#include "shell/Provider.h"

// Draws a window with one button for each label here, and a click runs the client operation of the
// same index. This order, the cases in Call and kOperationCount must change together: a label
// moved alone would log one name and run another operation, and a label past the count gets no
// button.
const char* const demo::kOperations[] = {
    "onStart", "setUser", "setLevel",           "setServer", "onResume",
    "onStop",  "setHost", "setCustomEventHost", "onEvent",   "onEvent with properties"};

void demo::Call(int index) {
    // Must come before kOperations is indexed; an index out of range neither logs nor reaches an
    // operation.
    if (index < 0 || index >= kOperationCount) return;
    Sdk::TapDBClient& client = Sdk::TapDB();
    Engine::Debug::Log(std::string("demo: ") + kOperations[index]);
    switch (index) {
        case 0:
            client.onStart(Provider::TapDBAppId(), Provider::Channel(), Provider::GameVersion(), true);
            break;
        case 1:
            client.setUser("demo-user", 1, 2, 18, "demo");
            break;
        case 2:
            client.setLevel(10);
            break;
        case 3:
            client.setServer("demo-server");
            break;
        case 4:
            client.onResume();
            break;
        case 5:
            client.onStop();
            break;
        case 6:
            client.setHost(BuildSettings::AnalyticsHost());
            break;
        case 7:
            client.setCustomEventHost(BuildSettings::AnalyticsHost());
            break;
        case 8:
            client.onEvent("demo_event", std::nullopt);
            break;
        case 9:
            client.onEvent("demo_event", Sdk::EventProperties{{"item", "sword"}, {"count", "1"}});
            break;
    }
}

void demo::OnGUI() {
    // The rectangle that Window returns is passed in again at the next draw, so a change to it
    // carries over.
    _windowRect = Engine::GUI::Window(kWindowId, _windowRect, "demo", [this] {
        for (int i = 0; i < kOperationCount; ++i)
            if (Engine::GUI::Button(kOperations[i], 40)) Call(i);
    });
}
