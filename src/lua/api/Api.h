// The script faces of the layers below the Lua bridge, one registration function per file in this folder.
#pragma once

#include "lua/binding/Registrars.h"

struct lua_State;

namespace Lua::Api {

void RegisterEngine(lua_State* L);       // api/engine.cpp: Engine.GameObject, Transform, Application, ...
void RegisterAudio(lua_State* L);        // api/audio.cpp: Engine.AudioSource
void RegisterAnimation(lua_State* L);    // api/animation.cpp: curves, Engine.Animation, tweens
void RegisterPlayerPrefs(lua_State* L);  // api/prefs.cpp: Engine.PlayerPrefs
void RegisterShell(lua_State* L);        // api/shell.cpp: Provider, ILog
void RegisterResources(lua_State* L);    // api/resources.cpp: IResourcesManager

// Those faces in binding order (engine, shell base, resources): the start of every script API list.
Bindings::ScriptApi LowerLayerApi();

}  // namespace Lua::Api
