// Script face of the guidance mask: its five operations, the transforms it points with, the skip count and
// the skip event (assignable: UserGuidance.SkipEvent() makes one).
#include "ui/UserGuidanceApi.h"

#include <memory>

#include "engine/Event.h"
#include "lua/binding/Adapters.h"
#include "ui/UserGuidance.h"

namespace Lua::Api {
namespace {

// Makes an empty listener list that Lua shares ownership of; a script can fill it and then assign
// it to a mask's skipEvent.
int NewSkipEvent(lua_State* L) {
    PushShared(L, std::make_shared<UserGuidance::SkipEvent::List>());
    return 1;
}

// Argument 1 is the mask itself, so the point is argument 2 and the camera argument 3. The mask's
// test does not use the camera. It does store its result in `valid`, which LateUpdate reads on a
// tap, so a script's call can change how the next tap is counted.
int IsRaycastLocationValid(lua_State* L) {
    Args a(L);
    const UserGuidance& mask = a.Self<UserGuidance>();
    const Engine::Vector2 point = a.Vector2(2);
    lua_pushboolean(L, mask.IsRaycastLocationValid(point, a.Object<Engine::Camera>(3, true)));
    return 1;
}

}  // namespace

// The hole, the tap counter and the `valid` flag are not registered, so scripts change the hole
// through the OnMask methods. A new skipCount applies from the next tap, as LateUpdate reads it
// each time.
void RegisterUserGuidance(lua_State* L) {
    using UG = UserGuidance;
    ClassBuilder(L, "UserGuidance", "Engine.Component")
        .Type<UG>()
        .Property("handTrans", GetRef<&UG::handTrans>, SetRef<&UG::handTrans>)
        .Property("circleTrans", GetRef<&UG::circleTrans>, SetRef<&UG::circleTrans>)
        .Property("dialogLeft", GetRef<&UG::dialogLeft>, SetRef<&UG::dialogLeft>)
        .Property("dialogright", GetRef<&UG::dialogright>, SetRef<&UG::dialogright>)
        .Field<&UG::skipCount>("skipCount")
        .Property("skipEvent", GetEvent<&UG::skipEvent>, SetEvent<&UG::skipEvent>)
        .Method("OnMaskRectShow", Bind<&UG::OnMaskRectShow>)
        .Method("OnMaskRectHide", Bind<&UG::OnMaskRectHide>)
        .Method("OnMaskAll", Bind<&UG::OnMaskAll>)
        .Method("OnMaskNone", Bind<&UG::OnMaskNone>)
        .Method("IsRaycastLocationValid", IsRaycastLocationValid)
        .Static("SkipEvent", NewSkipEvent);
}

}  // namespace Lua::Api
