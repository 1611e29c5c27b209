// The script value types (Engine.Vector2/3/4, Engine.Color, Engine.Quaternion), opened in every started
// state.
#pragma once

struct lua_State;

namespace Lua {

// Defines the value types in the table at `engineTable` (the Engine table) and records their metatables
// in the registry, for the pushes of Binding.h.
void OpenValueTypes(lua_State* L, int engineTable);

}  // namespace Lua
