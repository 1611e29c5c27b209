// Script face of the small interaction widgets: their fields, events and the pointer handlers.
#include "ui/InteractionWidgetsApi.h"

#include "engine/ui/Widgets.h"
#include "lua/binding/Adapters.h"
#include "lua/binding/ObjectList.h"
#include "ui/ConsecutiveReactButton.h"
#include "ui/CustomStandaloneInputModule.h"
#include "ui/LoopImagedButton.h"

namespace Lua::Api {
namespace {

int MouseButtonDownData(lua_State* L) {
    PushShared(L, Args(L).Self<CustomStandaloneInputModule>().GetMouseButtonDownData());
    return 1;
}

}  // namespace

void RegisterInteractionWidgets(lua_State* L) {
    using CR = ConsecutiveReactButton;
    ClassBuilder(L, "Engine.UI.ConsecutiveReactButton", "Engine.UI.Button")
        .Type<CR>()
        .Field<&CR::reactOnce>("reactOnce")
        .Field<&CR::reactInterval>("reactInterval")
        .Property("onPointerDown", GetEvent<&CR::onPointerDown>)
        .Property("onPointerUp", GetEvent<&CR::onPointerUp>)
        .Property("onPointerExit", GetEvent<&CR::onPointerExit>)
        .Method("OnPointerDown", Bind<&CR::OnPointerDown>)
        .Method("OnPointerUp", Bind<&CR::OnPointerUp>)
        .Method("OnPointerExit", Bind<&CR::OnPointerExit>)
        .Method("OnPointerClick", Bind<&CR::OnPointerClick>);
    using LB = LoopImagedButton;
    ClassBuilder(L, "Engine.UI.LoopImagedButton", "Engine.UI.Button")
        .Type<LB>()
        .Property("images", GetRefList<&LB::images>, SetRefList<&LB::images>)
        .Method("OnPointerClick", Bind<&LB::OnPointerClick>)
        .Method("ResetImage", Bind<&LB::ResetImage>)
        .Method("ShowIndexImage", Bind<&LB::ShowIndexImage>);
    ClassBuilder(L, "Engine.EventSystems.CustomStandaloneInputModule",
                 "Engine.EventSystems.StandaloneInputModule")
        .Type<CustomStandaloneInputModule>()
        .Method("GetMouseButtonDownData", MouseButtonDownData);
}

}  // namespace Lua::Api
