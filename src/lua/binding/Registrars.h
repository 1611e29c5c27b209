// The script API: the list of class registrations every new Lua state is bound with, in order.
#pragma once

#include <vector>

struct lua_State;

namespace Lua::Bindings {

using Registrar = void (*)(lua_State* L);
using ScriptApi = std::vector<Registrar>;

// Sets the registrations run for every state bound from now on. The host sets the whole list once, before
// the first state starts (src/app/ScriptApi.cpp); the binding layer itself knows no subsystem.
void SetScriptApi(ScriptApi api);
const ScriptApi& GetScriptApi();

// Binds every class of the script API to `L`, in list order.
void BindAll(lua_State* L);

}  // namespace Lua::Bindings
