// The script face of the held button, the picture-stepping button and the input module's press data:
// Engine.UI.ConsecutiveReactButton, Engine.UI.LoopImagedButton and
// Engine.EventSystems.CustomStandaloneInputModule (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterInteractionWidgets(lua_State* L);

}  // namespace Lua::Api
