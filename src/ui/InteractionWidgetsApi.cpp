// Script face of the small interaction widgets (held button, picture-stepping button, drag relay, polygon
// image, toggled dropdown, the input module's press data): their fields, events and pointer handlers.
#include "ui/InteractionWidgetsApi.h"

#include <memory>

#include "engine/Event.h"
#include "engine/ui/Widgets.h"
#include "lua/binding/Adapters.h"
#include "lua/binding/ObjectList.h"
#include "ui/ConsecutiveReactButton.h"
#include "ui/CustomStandaloneInputModule.h"
#include "ui/Draggable.h"
#include "ui/LoopImagedButton.h"
#include "ui/PolygonImage.h"
#include "ui/ToggledDropdown.h"

namespace Lua::Api {
namespace {

// Ties the widgets' C++ members to the names scripts use, in one registration call that describes
// a class per builder. Fields, events and handlers go through the shared binding templates. The
// few plain Lua functions here serve results that are handed over by shared ownership: the input
// module's press data, and the new event lists a script can build for a Draggable.
int MouseButtonDownData(lua_State* L) {
    PushShared(L, Args(L).Self<CustomStandaloneInputModule>().GetMouseButtonDownData());
    return 1;
}

// Draggable.DragEvent() and Draggable.PointerEvent(): new events of the kinds its fields hold.
int NewDragEvent(lua_State* L) {
    // The new list belongs to no component yet: it does nothing until a script assigns it to one
    // of the drag event properties, and it lives as long as either side holds it.
    PushShared(L, std::make_shared<Draggable::DragEvent::List>());
    return 1;
}

int NewPointerEvent(lua_State* L) {
    PushShared(L, std::make_shared<Draggable::PointerEvent::List>());
    return 1;
}

}  // namespace

void RegisterInteractionWidgets(lua_State* L) {
    using CR = ConsecutiveReactButton;
    // The three events are registered with a getter and no setter, unlike Draggable's: a script
    // works with the event the button already has and can't put another in its place.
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
    // ResetImage and ShowIndexImage let a script change the picture without a click. Both move the
    // button's own index, so the next click steps on from the picture they chose.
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
    using DR = Draggable;
    // Each event can be replaced as well as read. DragEvent and PointerEvent are static, called on
    // the class without a component, and make the two kinds of list these setters take: the first
    // for the plain drag events, the second for the pointer ones.
    ClassBuilder(L, "Engine.UI.Draggable", "Engine.Component")
        .Type<DR>()
        .Property("onBeginDrag", GetEvent<&DR::onBeginDrag>, SetEvent<&DR::onBeginDrag>)
        .Property("onDrag", GetEvent<&DR::onDrag>, SetEvent<&DR::onDrag>)
        .Property("onEndDrag", GetEvent<&DR::onEndDrag>, SetEvent<&DR::onEndDrag>)
        .Property("onPointerBeginDrag", GetEvent<&DR::onPointerBeginDrag>, SetEvent<&DR::onPointerBeginDrag>)
        .Property("onPointerDrag", GetEvent<&DR::onPointerDrag>, SetEvent<&DR::onPointerDrag>)
        .Property("onPointerEndDrag", GetEvent<&DR::onPointerEndDrag>, SetEvent<&DR::onPointerEndDrag>)
        .Method("OnBeginDrag", Bind<&DR::OnBeginDrag>)
        .Method("OnDrag", Bind<&DR::OnDrag>)
        .Method("OnEndDrag", Bind<&DR::OnEndDrag>)
        .Static("DragEvent", NewDragEvent)
        .Static("PointerEvent", NewPointerEvent);
    ClassBuilder(L, "Engine.UI.PolygonImage", "Engine.UI.Image")
        .Type<PolygonImage>()
        .Property("root", GetRef<&PolygonImage::root>, SetRef<&PolygonImage::root>)
        .Method("IsRaycastLocationValid", Bind<&PolygonImage::IsRaycastLocationValid>);
    ClassBuilder(L, "Engine.UI.ToggledDropdown", "Engine.UI.Dropdown")
        .Type<ToggledDropdown>()
        .Property("marker", GetRef<&ToggledDropdown::marker>, SetRef<&ToggledDropdown::marker>);
}

}  // namespace Lua::Api
