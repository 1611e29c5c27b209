// Script face of UIFollowTarget: its references, switches, visibility event and read-only isVisible.
#include "ui/FollowTargetApi.h"

#include "lua/binding/Adapters.h"
#include "ui/UIFollowTarget.h"

namespace Lua::Api {

// Exposes UIFollowTarget to scripts as a class based on Engine.Component, bound straight to its
// members. The target and both cameras can be read and assigned; onChange and isVisible have a
// getter only, so scripts can use them but not replace them.
void RegisterFollowTarget(lua_State* L) {
    using FT = UIFollowTarget;
    ClassBuilder(L, "UIFollowTarget", "Engine.Component")
        .Type<FT>()
        .DelegateType("OnVisibilityChange")
        .Property("onChange", GetEvent<&FT::onChange>)
        .Property("target", GetRef<&FT::target>, SetRef<&FT::target>)
        .Property("gameCamera", GetRef<&FT::gameCamera>, SetRef<&FT::gameCamera>)
        .Property("uiCamera", GetRef<&FT::uiCamera>, SetRef<&FT::uiCamera>)
        .Field<&FT::disableIfInvisible>("disableIfInvisible")
        .Field<&FT::destroyWithTarget>("destroyWithTarget")
        .Property("isVisible", Bind<&FT::isVisible>);
}

}  // namespace Lua::Api
