// The script faces of the layers below the Lua bridge, one registration function per file in this folder.
#pragma once

#include "lua/binding/Registrars.h"

struct lua_State;

namespace Engine::EventSystems {
class PointerEventData;
}

namespace Lua::Api {

void RegisterEngine(lua_State* L);       // api/engine.cpp: Engine.GameObject, Transform, Application, ...
void RegisterUI(lua_State* L);           // api/ui.cpp: Engine.Events, Engine.UI, Engine.EventSystems
void RegisterMesh(lua_State* L);         // api/mesh.cpp: Engine.UI.UIVertex, Engine.UI.VertexHelper
void RegisterGeometry(lua_State* L);     // api/geometry.cpp: Engine.Camera, Canvas, RectTransformUtility
void RegisterAudio(lua_State* L);        // api/audio.cpp: Engine.AudioSource
void RegisterLayout(lua_State* L);       // api/layout.cpp: Engine.UI layout groups, ScrollRect, Scrollbar
void RegisterAnimation(lua_State* L);    // api/animation.cpp: curves, Engine.Animation, tweens
void RegisterRig(lua_State* L);          // api/rig.cpp: Engine.Rig.RigGraphic, AnimationState, TrackEntry
void RegisterPlayerPrefs(lua_State* L);  // api/prefs.cpp: Engine.PlayerPrefs
void RegisterShell(lua_State* L);        // api/shell.cpp: Provider, ILog
void RegisterResources(lua_State* L);    // api/resources.cpp: IResourcesManager, SG.ResourceManager

// Pushes pointer event data for a script handler: the input module's own data (later changes show) when
// it is the module's, else a copy.
void PushPointerEventData(lua_State* L, Engine::EventSystems::PointerEventData& data);

// Those faces in binding order (engine, shell base, resources): the start of every script API list.
Bindings::ScriptApi LowerLayerApi();

}  // namespace Lua::Api
