// The binding layer's own registration functions, one per subsystem file in this folder.
#pragma once

struct lua_State;

namespace Lua::Api {

void RegisterEngine(lua_State* L);     // api/engine.cpp: Engine.GameObject, Transform, Application, ...
void RegisterPlayerPrefs(lua_State* L);  // api/prefs.cpp: Engine.PlayerPrefs
void RegisterShell(lua_State* L);      // api/shell.cpp: Provider, ILog
void RegisterResources(lua_State* L);  // api/resources.cpp: IResourcesManager

}  // namespace Lua::Api
