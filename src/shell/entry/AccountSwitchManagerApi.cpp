// Script face of the account switch: AccountSwitchManager.
#include "shell/entry/AccountSwitchManagerApi.h"

#include "lua/binding/Binding.h"
#include "shell/SwitchAccUIBehavior.h"
#include "shell/entry/AccountSwitchManager.h"

namespace Lua::Api {

// Exposes the account-switch component to Lua as a class based on Engine.Component: scripts can
// start either restart flow, and can read or replace the restart screen that SwitchAccount depends
// on.
void RegisterEntry(lua_State* L) {
    ClassBuilder(L, "AccountSwitchManager", "Engine.Component")
        .Type<AccountSwitchManager>()
        .Method("SwitchAccount", Bind<&AccountSwitchManager::SwitchAccount>)
        .Method("SwitchHotFixStart", Bind<&AccountSwitchManager::SwitchHotFixStart>)
        .Property("ui", GetRef<&AccountSwitchManager::ui>, SetRef<&AccountSwitchManager::ui>);
}

}  // namespace Lua::Api
