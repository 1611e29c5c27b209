// The one list of every class the host's Lua states are bound with.
#pragma once

namespace App {

// Hands the list to the binding layer: the layers below the Lua bridge, then the game session and the
// account switch. Called once, before the boot scene creates `Main`.
void SetHostScriptApi();

}  // namespace App
