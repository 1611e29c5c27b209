// The script face of the recycling list: Engine.UI.LoopScrollRect with its enumerations, its drag event
// (Engine.UI.LoopScrollRect.ScrollRectDragEvent), its cell source (Engine.UI.LoopScrollPrefabSource) and
// its data source (Engine.UI.LoopScrollDataSource) (vantra_ui_api).
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterLoopScrollRect(lua_State* L);

}  // namespace Lua::Api
