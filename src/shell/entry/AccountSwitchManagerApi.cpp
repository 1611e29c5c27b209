// Script face of the account switch: AccountSwitchManager.
#include "shell/entry/AccountSwitchManagerApi.h"

#include "lua/binding/Binding.h"
#include "shell/SwitchAccUIBehavior.h"
#include "shell/entry/AccountSwitchManager.h"

namespace Lua::Api {

void RegisterEntry(lua_State* L) {
    ClassBuilder(L, "AccountSwitchManager", "Engine.Component")
        .Type<AccountSwitchManager>()
        .Method("SwitchAccount", [](lua_State* L) { Args(L).Self<AccountSwitchManager>().SwitchAccount(); return 0; })
        .Method("SwitchHotFixStart",
                [](lua_State* L) { Args(L).Self<AccountSwitchManager>().SwitchHotFixStart(); return 0; })
        .Property(
            "ui", [](lua_State* L) { PushObject(L, Args(L).Self<AccountSwitchManager>().ui.get()); return 1; },
            [](lua_State* L) {
                Args a(L);
                a.Self<AccountSwitchManager>().ui = a.Object<SwitchAccUIBehavior>(2, true);
                return 0;
            });
}

}  // namespace Lua::Api
