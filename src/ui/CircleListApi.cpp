// Script face of the carousel (members, the drag handlers, its after-frame step as LateUpdate) and of the
// paged list; their DragEvent constructors make the integer events their fields hold.
#include "ui/CircleListApi.h"

#include <memory>

#include "engine/Event.h"
#include "engine/ui/ScrollRect.h"
#include "lua/binding/Adapters.h"
#include "lua/binding/ObjectList.h"
#include "ui/CircleList.h"
#include "ui/RegularScrollRect.h"

namespace Lua::Api {
namespace {

using Engine::RectTransform;
using Engine::EventSystems::PointerEventData;

// Builds two script classes, one per C++ component, by chaining members onto a ClassBuilder; the
// small functions before the registrations serve members written out by hand instead of through
// Bind or Field. Plain values go through Field. Events are given a getter alone, so a script can
// reach the component's event but has no setter to replace it. Both classes share this function as
// their DragEvent constructor, and each call makes a new listener list, separate from those of the
// components and kept alive by the shared pointer handed to Lua.
int NewIntEvent(lua_State* L) {
    PushShared(L, std::make_shared<Engine::Events::ListenerList<int>>());
    return 1;
}

int ItemTransformList(lua_State* L) {
    PushObjectList(L, Args(L).Self<CircleList>().ItemTransformList());
    return 1;
}

int BatchAddItem(lua_State* L) {
    Args a(L);
    CircleList& list = a.Self<CircleList>();
    // The list is read from index 2 because the component itself is argument 1: in
    // list:BatchAddItem(items), items comes second.
    list.BatchAddItem(ReadObjectList<RectTransform>(L, 2));
    return 0;
}

int LateUpdate(lua_State* L) {
    Args(L).Self<CircleList>().LateUpdate();
    return 0;
}

}  // namespace

void RegisterCircleList(lua_State* L) {
    using CL = CircleList;
    // The strings are what scripts see, and the member pointers are what C++ sees. Renaming a C++
    // member is harmless to scripts as long as its string stays the same.
    ClassBuilder(L, "Engine.UI.CircleList", "Engine.Component")
        .Type<CL>()
        .Field<&CL::CenterX>("CenterX")
        .Field<&CL::CenterY>("CenterY")
        .Field<&CL::RadiusX>("RadiusX")
        .Field<&CL::RadiusY>("RadiusY")
        .Field<&CL::MinScale>("MinScale")
        .Field<&CL::MaxScale>("MaxScale")
        .Field<&CL::Speed>("Speed")
        .Field<&CL::InertiaTime>("InertiaTime")
        .Field<&CL::AdjustArg>("AdjustArg")
        .Field<&CL::OriginalRotation>("OriginalRotation")
        .Field<&CL::IsAutoMove>("IsAutoMove")
        .Field<&CL::IsNearby>("IsNearby")
        .Property("onToPlace", GetEvent<&CL::onToPlace>)
        .Property("onBegin", GetEvent<&CL::onBegin>)
        .Property("ItemTransformList", ItemTransformList)
        .Method("UpdateItem", Bind<&CL::UpdateItem>)
        .Method("AddItem", Bind<&CL::AddItem>)
        .Method("RemoveItem", Bind<&CL::RemoveItem>)
        .Method("InsertItem", Bind<&CL::InsertItem>)
        .Method("BatchAddItem", BatchAddItem)
        .Method("GetCurIndex", Bind<&CL::GetCurIndex>)
        .Method("SetTargetPosByIndex", Bind<&CL::SetTargetPosByIndex>)
        .Method("AddToRotateAngle", Bind<&CL::AddToRotateAngle>)
        .Method("LateUpdate", LateUpdate)
        .Method("OnBeginDrag", Bind<&CL::OnBeginDrag>)
        .Method("OnDrag", Bind<&CL::OnDrag>)
        .Method("OnEndDrag", Bind<&CL::OnEndDrag>)
        .Static("DragEvent", NewIntEvent);
}

void RegisterRegularScrollRect(lua_State* L) {
    using RS = RegularScrollRect;
    // scroll and tranList hold references to engine objects, so each goes through a getter and
    // setter pair made for references instead of Field. The two events have no setter here either,
    // as in the carousel's registration.
    ClassBuilder(L, "Engine.UI.RegularScrollRect", "Engine.Component")
        .Type<RS>()
        .Property("scroll", GetRef<&RS::scroll>, SetRef<&RS::scroll>)
        .Field<&RS::sizeScale>("sizeScale")
        .Field<&RS::moveSpeed>("moveSpeed")
        .Field<&RS::moveRatio>("moveRatio")
        .Field<&RS::clickButton>("clickButton")
        .Field<&RS::scale>("scale")
        .Field<&RS::regular>("regular")
        .Field<&RS::showNum>("showNum")
        .Property("tranList", GetRefList<&RS::tranList>, SetRefList<&RS::tranList>)
        .Property("endEvent", GetEvent<&RS::endEvent>)
        .Property("beginEvent", GetEvent<&RS::beginEvent>)
        .Method("UpdateItem", Bind<&RS::UpdateItem>)
        .Method("SetScrollIndex", Bind<&RS::SetScrollIndex>)
        .Method("NextIndex", Bind<&RS::NextIndex>)
        .Method("LastIndex", Bind<&RS::LastIndex>)
        .Method("OnBeginDrag", Bind<&RS::OnBeginDrag>)
        .Method("OnDrag", Bind<&RS::OnDrag>)
        .Method("OnEndDrag", Bind<&RS::OnEndDrag>)
        .Static("DragEvent", NewIntEvent);
}

}  // namespace Lua::Api
