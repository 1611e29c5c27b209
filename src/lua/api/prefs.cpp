// Script binding of the engine's key-value preference store: Engine.PlayerPrefs.
#include "engine/PlayerPrefs.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"

namespace Lua::Api {
namespace {

using Engine::PlayerPrefs;

// The getters' defaults may be left out.
int GetInt(lua_State* L) {
    // The key is required because it is read without a fallback. Without a second argument the
    // default handed to the store is 0.
    Args a(L);
    Push(L, PlayerPrefs::GetInt(a.String(1), a.Int(2, 0)));
    return 1;
}

int GetFloat(lua_State* L) {
    Args a(L);
    // Lua's number is narrowed to the store's float. A default of 0.1 becomes the nearest float,
    // which is not equal to the double 0.1, so scripts should not compare such results exactly.
    Push(L, PlayerPrefs::GetFloat(a.String(1), static_cast<float>(a.Number(2, 0))));
    return 1;
}

// Follows the same pattern as GetInt: a required key, then a default that may be omitted.
int GetString(lua_State* L) {
    Args a(L);
    Push(L, PlayerPrefs::GetString(a.String(1), a.String(2, "")));
    return 1;
}

}  // namespace

void RegisterPlayerPrefs(lua_State* L) {
    // Only static functions, so scripts call them with a dot and the key is argument 1. The
    // getters are hand-written for their optional default; the others are bound straight to the
    // store.
    ClassBuilder(L, "Engine.PlayerPrefs")
        .Static("GetInt", GetInt)
        .Static("SetInt", Bind<&PlayerPrefs::SetInt>)
        .Static("GetFloat", GetFloat)
        .Static("SetFloat", Bind<&PlayerPrefs::SetFloat>)
        .Static("GetString", GetString)
        .Static("SetString", Bind<&PlayerPrefs::SetString>)
        .Static("HasKey", Bind<&PlayerPrefs::HasKey>)
        .Static("DeleteKey", Bind<&PlayerPrefs::DeleteKey>)
        .Static("DeleteAll", Bind<&PlayerPrefs::DeleteAll>)
        .Static("Save", Bind<&PlayerPrefs::Save>);
}

}  // namespace Lua::Api
