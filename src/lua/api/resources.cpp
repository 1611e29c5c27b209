// Script bindings of the resource manager (reached through Provider.IResMgr).
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "resources/IResourcesManager.h"

namespace Lua::Api {

void RegisterResources(lua_State* L) {
    ClassBuilder(L, "IResourcesManager", "Engine.Component").Type<IResourcesManager>();
}

}  // namespace Lua::Api
