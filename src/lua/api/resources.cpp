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

void RegisterAssets(lua_State* L) {
    ClassBuilder(L, "Engine.Asset", "Engine.Object")
        .Type<Asset>()
        .Property("kind", [](lua_State* L) { Push(L, Engine::AssetKindName(Args(L).Self<Asset>().kind())); return 1; })
        .Property("text", [](lua_State* L) { Push(L, Args(L).Self<Asset>().text()); return 1; })
        .Property("bytes", [](lua_State* L) { Push(L, Args(L).Self<Asset>().text()); return 1; });

    ClassBuilder(L, "Engine.AssetBundle")
        .Type<AssetBundle>()
        .Method("Contains",
                [](lua_State* L) { Args a(L); Push(L, a.Self<AssetBundle>().Contains(a.String(2))); return 1; })
        .Method("GetAllAssetNames",
                [](lua_State* L) { PushArray(L, Args(L).Self<AssetBundle>().GetAllAssetNames()); return 1; })
        .Method("LoadAsset",
                [](lua_State* L) {
                    Args a(L);
                    PushObject(L, a.Self<AssetBundle>().LoadAsset(a.String(2)).get());
                    return 1;
                })
        .Method("Unload", [](lua_State* L) {
            Args a(L);
            a.Self<AssetBundle>().Unload(a.Bool(2, false));
            return 0;
        });
}

}  // namespace

void RegisterResources(lua_State* L) {
    RegisterAssets(L);
    ClassBuilder(L, "IResourcesManager", "Engine.Component")
        .Type<IResourcesManager>()
        .Static("LoadLuaCode", [](lua_State* L) {
            auto bundle = IResourcesManager::LoadLuaCode(Args(L).String(1));
            if (bundle)
                PushOwned(L, std::move(bundle));
            else
                lua_pushnil(L);
            return 1;
        });
}

}  // namespace Lua::Api
