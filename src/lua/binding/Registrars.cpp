// The script API list and the binding of a new state.
#include "lua/binding/Registrars.h"

#include <utility>

#include "lua/binding/StackCheck.h"

namespace Lua::Bindings {
namespace {
ScriptApi& List() {
    static ScriptApi list;
    return list;
}
}  // namespace

void SetScriptApi(ScriptApi api) {
    List() = std::move(api);
}

const ScriptApi& GetScriptApi() {
    return List();
}

void BindAll(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    for (Registrar registrar : List()) registrar(L);
}

}  // namespace Lua::Bindings
