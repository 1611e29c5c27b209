// Script face of the account switch: AccountSwitchManager.
#include "shell/entry/AccountSwitchManagerApi.h"

#include "lua/binding/Binding.h"
#include "shell/SwitchAccUIBehavior.h"
#include "shell/entry/AccountSwitchManager.h"

namespace Lua::Api {
namespace {

int GetUi(lua_State* L) {
    PushObject(L, Args(L).Self<AccountSwitchManager>().ui.get());
    return 1;
}

int SetUi(lua_State* L) {
    Args a(L);
    a.Self<AccountSwitchManager>().ui = a.Object<SwitchAccUIBehavior>(2, true);
    return 0;
}

}  // namespace

void RegisterEntry(lua_State* L) {
    ClassBuilder(L, "AccountSwitchManager", "Engine.Component")
        .Type<AccountSwitchManager>()
        .Method("SwitchAccount", Bind<&AccountSwitchManager::SwitchAccount>)
        .Method("SwitchHotFixStart", Bind<&AccountSwitchManager::SwitchHotFixStart>)
        .Property("ui", GetUi, SetUi);
}

}  // namespace Lua::Api
