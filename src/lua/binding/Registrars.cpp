// The registration list and the binding of a new state.
#include "lua/binding/Registrars.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "lua/api/Api.h"
#include "lua/binding/StackCheck.h"

namespace Lua::Bindings {
namespace {
std::vector<std::pair<std::string, Registrar>>& List() {
    static std::vector<std::pair<std::string, Registrar>> list;
    return list;
}
}  // namespace

void AddRegistrar(const std::string& name, Registrar registrar) {
    auto& list = List();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.first == name; });
    if (it != list.end())
        it->second = registrar;
    else
        list.emplace_back(name, registrar);
}

void RemoveRegistrar(const std::string& name) {
    std::erase_if(List(), [&](auto& e) { return e.first == name; });
}

void BindAll(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    Api::RegisterEngine(L);
    Api::RegisterShell(L);
    Api::RegisterResources(L);
    for (auto& [name, registrar] : List()) registrar(L);
}

}  // namespace Lua::Bindings
