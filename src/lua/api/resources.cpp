// Script bindings of the resource manager (reached through Provider.IResMgr) and of asset bundles.
#include "engine/Asset.h"
#include "engine/AssetBundle.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"
#include "resources/IResourcesManager.h"

namespace Lua::Api {
namespace {

using Engine::Asset;
using Engine::AssetBundle;

int KindOf(lua_State* L) {
    Push(L, Engine::AssetKindName(Args(L).Self<Asset>().kind()));
    return 1;
}

int LoadAsset(lua_State* L) {
    Args a(L);
    PushObject(L, a.Self<AssetBundle>().LoadAsset(a.String(2)).get());
    return 1;
}

int GetAllAssetNames(lua_State* L) {
    PushArray(L, Args(L).Self<AssetBundle>().GetAllAssetNames());
    return 1;
}

// unloadAllLoadedObjects defaults to false.
int Unload(lua_State* L) {
    Args a(L);
    a.Self<AssetBundle>().Unload(a.Bool(2, false));
    return 0;
}

int LoadLuaCode(lua_State* L) {
    auto bundle = IResourcesManager::LoadLuaCode(Args(L).String(1));
    if (bundle)
        PushOwned(L, std::move(bundle));
    else
        lua_pushnil(L);
    return 1;
}

void RegisterAssets(lua_State* L) {
    ClassBuilder(L, "Engine.Asset", "Engine.Object")
        .Type<Asset>()
        .Property("kind", KindOf)
        .Property("text", Bind<&Asset::text>)
        .Property("bytes", Bind<&Asset::text>);

    ClassBuilder(L, "Engine.AssetBundle")
        .Type<AssetBundle>()
        .Method("Contains", Bind<&AssetBundle::Contains>)
        .Method("GetAllAssetNames", GetAllAssetNames)
        .Method("LoadAsset", LoadAsset)
        .Method("Unload", Unload);
}

}  // namespace

void RegisterResources(lua_State* L) {
    RegisterAssets(L);
    ClassBuilder(L, "IResourcesManager", "Engine.Component")
        .Type<IResourcesManager>()
        .Static("LoadLuaCode", LoadLuaCode);
}

}  // namespace Lua::Api
