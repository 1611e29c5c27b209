// Script binding of the engine's key-value preference store: Engine.PlayerPrefs.
#include "engine/PlayerPrefs.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"

namespace Lua::Api {

void RegisterPlayerPrefs(lua_State* L) {
    using Engine::PlayerPrefs;
    ClassBuilder(L, "Engine.PlayerPrefs")
        .Static("GetInt",
                [](lua_State* L) { Args a(L); Push(L, PlayerPrefs::GetInt(a.String(1), a.Int(2, 0))); return 1; })
        .Static("SetInt", [](lua_State* L) { Args a(L); PlayerPrefs::SetInt(a.String(1), a.Int(2)); return 0; })
        .Static("GetFloat",
                [](lua_State* L) {
                    Args a(L);
                    Push(L, PlayerPrefs::GetFloat(a.String(1), static_cast<float>(a.Number(2, 0))));
                    return 1;
                })
        .Static("SetFloat",
                [](lua_State* L) {
                    Args a(L);
                    PlayerPrefs::SetFloat(a.String(1), static_cast<float>(a.Number(2)));
                    return 0;
                })
        .Static("GetString",
                [](lua_State* L) { Args a(L); Push(L, PlayerPrefs::GetString(a.String(1), a.String(2, ""))); return 1; })
        .Static("SetString",
                [](lua_State* L) { Args a(L); PlayerPrefs::SetString(a.String(1), a.String(2)); return 0; })
        .Static("HasKey", [](lua_State* L) { Push(L, PlayerPrefs::HasKey(Args(L).String(1))); return 1; })
        .Static("DeleteKey", [](lua_State* L) { PlayerPrefs::DeleteKey(Args(L).String(1)); return 0; })
        .Static("DeleteAll", [](lua_State*) { PlayerPrefs::DeleteAll(); return 0; })
        .Static("Save", [](lua_State* L) { Push(L, PlayerPrefs::Save()); return 1; });
}

}  // namespace Lua::Api
