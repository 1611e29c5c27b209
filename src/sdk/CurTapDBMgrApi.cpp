// Script face of the analytics facade: CurTapDBMgr, its Instance, New and both forms of OnEvent.
#include "sdk/CurTapDBMgrApi.h"

#include <memory>
#include <stdexcept>

#include "lua/binding/Binding.h"
#include "sdk/CurTapDBMgr.h"

namespace Lua::Api {
namespace {

int Instance(lua_State* L) {
    PushPointer(L, &CurTapDBMgr::Instance());
    return 1;
}

// A separate object behaves as the single instance: the facade has no state.
int NewCurTapDBMgr(lua_State* L) {
    PushOwned(L, std::make_unique<CurTapDBMgr>());
    return 1;
}

// The form is picked by the number of arguments: (eventCode) or (eventCode, _str, _value).
int OnEvent(lua_State* L) {
    Args a(L);
    auto& manager = a.Self<CurTapDBMgr>();
    if (a.Count() == 2) {
        manager.OnEvent(a.String(2));
    } else if (a.Count() == 4) {
        manager.OnEvent(a.String(2), a.OptString(3), a.OptString(4));
    } else {
        throw std::runtime_error("invalid arguments to method: CurTapDBMgr.OnEvent");
    }
    return 0;
}

}  // namespace

void RegisterCurTapDBMgr(lua_State* L) {
    ClassBuilder(L, "CurTapDBMgr")
        .Type<CurTapDBMgr>()
        .New(NewCurTapDBMgr)
        .StaticProperty("Instance", Instance)
        .Method("OnStart", Bind<&CurTapDBMgr::OnStart>)
        .Method("SetUser", Bind<&CurTapDBMgr::SetUser>)
        .Method("SetLevel", Bind<&CurTapDBMgr::SetLevel>)
        .Method("SetServer", Bind<&CurTapDBMgr::SetServer>)
        .Method("OnResume", Bind<&CurTapDBMgr::OnResume>)
        .Method("OnStop", Bind<&CurTapDBMgr::OnStop>)
        .Method("SetHost", Bind<&CurTapDBMgr::SetHost>)
        .Method("SetCustomEventHost", Bind<&CurTapDBMgr::SetCustomEventHost>)
        .Method("OnEvent", OnEvent);
}

}  // namespace Lua::Api
