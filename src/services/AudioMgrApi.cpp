// Script face of AudioMgr and SoundButtonExtension.
#include "services/AudioMgrApi.h"

#include <string>
#include <vector>

#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"
#include "lua/binding/ObjectList.h"
#include "services/AudioMgr.h"
#include "services/SoundButtonExtension.h"

namespace Lua::Api {
namespace {

using Engine::AudioSource;

// A list view (list:ToTable() gives its items) or a 1-based table of audio sources; anything else in it is
// refused before the pool changes.
int SetSourcePool(lua_State* L) {
    // Brings either accepted form to one plain table on top of the stack, checks its items into a
    // local vector, and moves that into the component at the end.
    Args a(L);
    AudioMgr& mgr = a.Self<AudioMgr>();
    // Remembered so that the table and any leftovers can be dropped both on success and before the
    // item error is thrown.
    int top = lua_gettop(L);
    if (luaL_testudata(L, 2, "vantra.ListView")) {
        lua_getfield(L, 2, "ToTable");
        // The view is passed as its own argument, as the colon call does in a script.
        lua_pushvalue(L, 2);
        lua_call(L, 1, 1);  // a view's ToTable cannot fail
    } else if (lua_istable(L, 2)) {
        lua_pushvalue(L, 2);
    } else {
        throw ArgError(2, "list or table of AudioSource expected, got " + KindName(L, 2));
    }
    std::vector<Engine::Ref<AudioSource>> pool;
    // An empty table has length 0, skips the loop and leaves the component with an empty pool.
    int n = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, -1, i);
        // The cast also gives null for an engine object of another type.
        auto* source = dynamic_cast<AudioSource*>(ToEngineObject(L, -1));
        // Read before the pop, while the item is still on top of the stack.
        std::string kind = source ? "" : KindName(L, -1);
        lua_pop(L, 1);
        if (!source) {
            lua_settop(L, top);
            throw ArgError(2, "sourcePool item " + std::to_string(i) + " is no AudioSource: " + kind);
        }
        pool.emplace_back(source);
    }
    lua_settop(L, top);
    mgr.sourcePool = std::move(pool);
    return 0;
}

}  // namespace

// Registers both classes in one call. PlayBtnSound is a Static because it needs no object.
void RegisterAudioMgr(lua_State* L) {
    ClassBuilder(L, "AudioMgr", "Engine.Component")
        .Type<AudioMgr>()
        .Property("sourcePool", GetRefList<&AudioMgr::sourcePool>, SetSourcePool)
        .Method("PauseAllOthers", Bind<&AudioMgr::PauseAllOthers>)
        .Method("PlayEffect", Bind<&AudioMgr::PlayEffect>)
        .Method("PlayMusic", Bind<&AudioMgr::PlayMusic>)
        .Method("MuteMusic", Bind<&AudioMgr::MuteMusic>)
        .Method("MuteEffect", Bind<&AudioMgr::MuteEffect>)
        .Method("StopMusic", Bind<&AudioMgr::StopMusic>)
        .Static("PlayBtnSound", Bind<&AudioMgr::PlayBtnSound>);
    ClassBuilder(L, "SoundButtonExtension", "Engine.Component")
        .Type<SoundButtonExtension>()
        .Method("PlaySound", Bind<&SoundButtonExtension::PlaySound>);
}

}  // namespace Lua::Api
