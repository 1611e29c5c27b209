// The list of class registrations run for every new Lua state; higher layers add theirs here.
#pragma once

#include <string>

struct lua_State;

namespace Lua::Bindings {

using Registrar = void (*)(lua_State* L);

// Adds a registration run for every state bound from now on; a later call with the same name replaces
// the earlier one, so adding at each creation of a component is harmless.
void AddRegistrar(const std::string& name, Registrar registrar);
void RemoveRegistrar(const std::string& name);

// Binds every class: the binding layer's own (engine, shell, resources), then the added ones in order.
void BindAll(lua_State* L);

}  // namespace Lua::Bindings
