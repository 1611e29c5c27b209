// Script bindings of the interface's layout and scrolling: Engine.UI layout groups, LayoutElement,
// ContentSizeFitter, LayoutRebuilder, LayoutUtility, Scrollbar and ScrollRect.
#include "engine/Transform.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"

namespace Lua::Api {
namespace {

using Engine::RectTransform;
using namespace Engine::UI;

// padding as a table {left =, right =, top =, bottom =}.
int GetPadding(lua_State* L) {
    // A copy of the group's padding, so the table built from it is a snapshot. Changing
    // group.padding.left in a script alters only that table; the table has to be assigned back to
    // reach the group.
    RectOffset p = Args(L).Self<LayoutGroup>(1).padding();
    // No array slots and four named ones, sized in advance so the table need not grow while it is
    // filled.
    lua_createtable(L, 0, 4);
    lua_pushinteger(L, p.left);
    // lua_setfield pops the number it stores, so the table is on top again for the next side and
    // is the one result left at the end.
    lua_setfield(L, -2, "left");
    lua_pushinteger(L, p.right);
    lua_setfield(L, -2, "right");
    lua_pushinteger(L, p.top);
    lua_setfield(L, -2, "top");
    lua_pushinteger(L, p.bottom);
    lua_setfield(L, -2, "bottom");
    return 1;
}
// Accepts a partial table: the sides that are named change and the others stay.
int SetPadding(lua_State* L) {
    Args a(L);
    LayoutGroup& group = a.Self<LayoutGroup>(1);
    // Checked before any key is read, because lua_getfield on a value that cannot be indexed would
    // raise a Lua error with a less helpful message.
    if (a.Type(2) != LUA_TTABLE) throw ArgError(2, "table {left, right, top, bottom} expected");
    // Starts from the current padding so that missing keys keep their value. With 5 on all sides,
    // assigning {left = 10} gives left 10 and 5 for the other three.
    RectOffset p = group.padding();
    // Reads one side into out. The value that lua_getfield pushes is popped again, so the stack is
    // level after each call.
    auto read = [&](const char* key, int& out) {
        lua_getfield(L, 2, key);
        // lua_isnumber also accepts a string that converts to a number, so "12" counts as 12. A
        // nil or any other type leaves the side unchanged and raises no error. Fractions are lost,
        // as padding is whole numbers.
        if (lua_isnumber(L, -1)) out = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    };
    read("left", p.left);
    read("right", p.right);
    read("top", p.top);
    read("bottom", p.bottom);
    // Applied once after the four reads, so the group sees one change and not four partial ones.
    group.SetPadding(p);
    return 0;
}

// Registers the layout groups, LayoutElement, ContentSizeFitter and the two static helper classes.
// Base classes are named by string, so a renamed class must be renamed in the classes that build
// on it too.
void RegisterLayoutGroups(lua_State* L) {
    // The values run row by row, three to a row: LowerCenter is row 2, column 1, so 2 * 3 + 1 = 7.
    // The numbers are written out here and in the other enums of these functions, not taken from
    // C++ enumerators, so nothing ties them to the engine's numbering if that changes.
    RegisterEnum(L, "Engine.UI.TextAnchor",
                 {{"UpperLeft", 0},
                  {"UpperCenter", 1},
                  {"UpperRight", 2},
                  {"MiddleLeft", 3},
                  {"MiddleCenter", 4},
                  {"MiddleRight", 5},
                  {"LowerLeft", 6},
                  {"LowerCenter", 7},
                  {"LowerRight", 8}});
    // Common base of the horizontal, vertical and grid groups below. The six size properties have
    // getters only. padding uses the table functions above, and childAlignment is written through
    // its setter method.
    ClassBuilder(L, "Engine.UI.LayoutGroup", "Engine.Component")
        .Type<LayoutGroup>()
        .Property("padding", GetPadding, SetPadding)
        .Property("childAlignment", Bind<&LayoutGroup::childAlignment>, Bind<&LayoutGroup::SetChildAlignment>)
        .Property("minWidth", Bind<&LayoutGroup::minWidth>)
        .Property("preferredWidth", Bind<&LayoutGroup::preferredWidth>)
        .Property("flexibleWidth", Bind<&LayoutGroup::flexibleWidth>)
        .Property("minHeight", Bind<&LayoutGroup::minHeight>)
        .Property("preferredHeight", Bind<&LayoutGroup::preferredHeight>)
        .Property("flexibleHeight", Bind<&LayoutGroup::flexibleHeight>)
        .Method("SetDirty", Bind<&LayoutGroup::SetDirty>);
    using HV = HorizontalOrVerticalLayoutGroup;
    // Holds what the horizontal and vertical groups share. Each property is written through a
    // setter method and not straight into a member, so the engine gets to react to the change.
    ClassBuilder(L, "Engine.UI.HorizontalOrVerticalLayoutGroup", "Engine.UI.LayoutGroup")
        .Type<HV>()
        .Property("spacing", Bind<&HV::spacing>, Bind<&HV::SetSpacing>)
        .Property("childForceExpandWidth", Bind<&HV::childForceExpandWidth>,
                  Bind<&HV::SetChildForceExpandWidth>)
        .Property("childForceExpandHeight", Bind<&HV::childForceExpandHeight>,
                  Bind<&HV::SetChildForceExpandHeight>)
        .Property("childControlWidth", Bind<&HV::childControlWidth>, Bind<&HV::SetChildControlWidth>)
        .Property("childControlHeight", Bind<&HV::childControlHeight>, Bind<&HV::SetChildControlHeight>)
        .Property("reverseArrangement", Bind<&HV::reverseArrangement>, Bind<&HV::SetReverseArrangement>);
    // Adds no members: the settings come from the two bases, and the class exists so that objects
    // of this type have their own name and type in scripts. The vertical group does the same.
    ClassBuilder(L, "Engine.UI.HorizontalLayoutGroup", "Engine.UI.HorizontalOrVerticalLayoutGroup")
        .Type<HorizontalLayoutGroup>();
    ClassBuilder(L, "Engine.UI.VerticalLayoutGroup", "Engine.UI.HorizontalOrVerticalLayoutGroup")
        .Type<VerticalLayoutGroup>();
    using G = GridLayoutGroup;
    // Builds on LayoutGroup directly, not on the horizontal or vertical base, so spacing is bound
    // again to the grid's own methods and the childControl and childForceExpand properties are not
    // registered for it.
    ClassBuilder(L, "Engine.UI.GridLayoutGroup", "Engine.UI.LayoutGroup")
        .Type<G>()
        .Property("cellSize", Bind<&G::cellSize>, Bind<&G::SetCellSize>)
        .Property("spacing", Bind<&G::spacing>, Bind<&G::SetSpacing>)
        .Property("startCorner", Bind<&G::startCorner>, Bind<&G::SetStartCorner>)
        .Property("startAxis", Bind<&G::startAxis>, Bind<&G::SetStartAxis>)
        .Property("constraint", Bind<&G::constraint>, Bind<&G::SetConstraint>)
        .Property("constraintCount", Bind<&G::constraintCount>, Bind<&G::SetConstraintCount>);
    RegisterEnum(L, "Engine.UI.GridLayoutGroup.Corner",
                 {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}});
    RegisterEnum(L, "Engine.UI.GridLayoutGroup.Axis", {{"Horizontal", 0}, {"Vertical", 1}});
    // These are the values for the grid's constraint property; constraintCount is a separate
    // property and is not part of the enum.
    RegisterEnum(L, "Engine.UI.GridLayoutGroup.Constraint",
                 {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});

    using E = LayoutElement;
    // Has the same six size names as LayoutGroup, but with setters here: a script states an
    // element's sizes, whereas it can only read those of a group.
    ClassBuilder(L, "Engine.UI.LayoutElement", "Engine.Component")
        .Type<E>()
        .Property("ignoreLayout", Bind<&E::ignoreLayout>, Bind<&E::SetIgnoreLayout>)
        .Property("minWidth", Bind<&E::minWidth>, Bind<&E::SetMinWidth>)
        .Property("minHeight", Bind<&E::minHeight>, Bind<&E::SetMinHeight>)
        .Property("preferredWidth", Bind<&E::preferredWidth>, Bind<&E::SetPreferredWidth>)
        .Property("preferredHeight", Bind<&E::preferredHeight>, Bind<&E::SetPreferredHeight>)
        .Property("flexibleWidth", Bind<&E::flexibleWidth>, Bind<&E::SetFlexibleWidth>)
        .Property("flexibleHeight", Bind<&E::flexibleHeight>, Bind<&E::SetFlexibleHeight>)
        .Property("layoutPriority", Bind<&E::layoutPriority>, Bind<&E::SetLayoutPriority>);

    using F = ContentSizeFitter;
    // The two axes are independent, each with its own fit mode and its own SetLayout method.
    ClassBuilder(L, "Engine.UI.ContentSizeFitter", "Engine.Component")
        .Type<F>()
        .Property("horizontalFit", Bind<&F::horizontalFit>, Bind<&F::SetHorizontalFit>)
        .Property("verticalFit", Bind<&F::verticalFit>, Bind<&F::SetVerticalFit>)
        .Method("SetLayoutHorizontal", Bind<&F::SetLayoutHorizontal>)
        .Method("SetLayoutVertical", Bind<&F::SetLayoutVertical>);
    RegisterEnum(L, "Engine.UI.ContentSizeFitter.FitMode",
                 {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}});

    // This class and LayoutUtility have static functions only, so no Type is bound and no object
    // is needed to call them.
    ClassBuilder(L, "Engine.UI.LayoutRebuilder")
        .Static("MarkLayoutForRebuild", Bind<&LayoutRebuilder::MarkLayoutForRebuild>)
        .Static("ForceRebuildLayoutImmediate", Bind<&LayoutRebuilder::ForceRebuildLayoutImmediate>);
    using U = LayoutUtility;
    // Read-only queries: minimum, preferred and flexible size for each of the two axes, which
    // makes six functions.
    ClassBuilder(L, "Engine.UI.LayoutUtility")
        .Static("GetMinWidth", Bind<&U::GetMinWidth>)
        .Static("GetPreferredWidth", Bind<&U::GetPreferredWidth>)
        .Static("GetFlexibleWidth", Bind<&U::GetFlexibleWidth>)
        .Static("GetMinHeight", Bind<&U::GetMinHeight>)
        .Static("GetPreferredHeight", Bind<&U::GetPreferredHeight>)
        .Static("GetFlexibleHeight", Bind<&U::GetFlexibleHeight>);
}

// Registers Scrollbar and ScrollRect. A ScrollRect refers to its bars through horizontalScrollbar
// and verticalScrollbar.
void RegisterScrolling(lua_State* L) {
    using B = Scrollbar;
    // Its base, Engine.UI.Selectable, is not registered in this function; LowerLayerApi lists
    // RegisterUI ahead of RegisterLayout. onValueChanged has only a getter, so scripts work with
    // the existing event object and cannot put another in its place.
    ClassBuilder(L, "Engine.UI.Scrollbar", "Engine.UI.Selectable")
        .Type<B>()
        .Property("value", Bind<&B::value>, Bind<&B::SetValue>)
        .Property("size", Bind<&B::size>, Bind<&B::SetSize>)
        .Property("numberOfSteps", Bind<&B::numberOfSteps>, Bind<&B::SetNumberOfSteps>)
        .Property("direction", Bind<&B::direction>, Bind<&B::SetDirection>)
        .Property("handleRect", Bind<&B::handleRect>, Bind<&B::SetHandleRect>)
        .Property("onValueChanged", GetEvent<&B::onValueChanged>)
        .Method("SetValueWithoutNotify", Bind<&B::SetValueWithoutNotify>)
        .Method("OnInitializePotentialDrag", Bind<&B::OnInitializePotentialDrag>)
        .Method("OnBeginDrag", Bind<&B::OnBeginDrag>)
        .Method("OnDrag", Bind<&B::OnDrag>);
    RegisterEnum(L, "Engine.UI.Scrollbar.Direction",
                 {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});

    using S = ScrollRect;
    // Three kinds of access are mixed here. Field entries and the references content and viewport
    // name members directly. The normalized positions and the two scrollbars are written through
    // setter methods, so the engine can act on the change. viewRect has no setter. When a plain
    // member gains a setter in the engine, its entry has to move from Field to Property, or
    // scripts would bypass it.
    ClassBuilder(L, "Engine.UI.ScrollRect", "Engine.Component")
        .Type<S>()
        .Property("content", GetRef<&S::content>, SetRef<&S::content>)
        .Property("viewport", GetRef<&S::viewport>, SetRef<&S::viewport>)
        .Field<&S::horizontal>("horizontal")
        .Field<&S::vertical>("vertical")
        .Field<&S::movementType>("movementType")
        .Field<&S::elasticity>("elasticity")
        .Field<&S::inertia>("inertia")
        .Field<&S::decelerationRate>("decelerationRate")
        .Field<&S::scrollSensitivity>("scrollSensitivity")
        .Field<&S::velocity>("velocity")
        .Field<&S::horizontalScrollbarVisibility>("horizontalScrollbarVisibility")
        .Field<&S::verticalScrollbarVisibility>("verticalScrollbarVisibility")
        .Field<&S::horizontalScrollbarSpacing>("horizontalScrollbarSpacing")
        .Field<&S::verticalScrollbarSpacing>("verticalScrollbarSpacing")
        .Property("normalizedPosition", Bind<&S::normalizedPosition>, Bind<&S::SetNormalizedPosition>)
        .Property("horizontalNormalizedPosition", Bind<&S::horizontalNormalizedPosition>,
                  Bind<&S::SetHorizontalNormalizedPosition>)
        .Property("verticalNormalizedPosition", Bind<&S::verticalNormalizedPosition>,
                  Bind<&S::SetVerticalNormalizedPosition>)
        .Property("horizontalScrollbar", Bind<&S::horizontalScrollbar>, Bind<&S::SetHorizontalScrollbar>)
        .Property("verticalScrollbar", Bind<&S::verticalScrollbar>, Bind<&S::SetVerticalScrollbar>)
        .Property("viewRect", Bind<&S::viewRect>)
        .Property("onValueChanged", GetEvent<&S::onValueChanged>)
        .Method("StopMovement", Bind<&S::StopMovement>)
        .Method("IsActive", Bind<&S::IsActive>)
        .Method("OnInitializePotentialDrag", Bind<&S::OnInitializePotentialDrag>)
        .Method("OnBeginDrag", Bind<&S::OnBeginDrag>)
        .Method("OnDrag", Bind<&S::OnDrag>)
        .Method("OnEndDrag", Bind<&S::OnEndDrag>)
        .Method("OnScroll", Bind<&S::OnScroll>);
    // Values for the movementType field above.
    RegisterEnum(L, "Engine.UI.ScrollRect.MovementType",
                 {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}});
    // One enum serves both horizontalScrollbarVisibility and verticalScrollbarVisibility.
    RegisterEnum(L, "Engine.UI.ScrollRect.ScrollbarVisibility",
                 {{"Permanent", 0}, {"AutoHide", 1}, {"AutoHideAndExpandViewport", 2}});
}

}  // namespace

// Entry point named in LowerLayerApi's list. A new group of layout bindings has to be called from
// here to be registered.
void RegisterLayout(lua_State* L) {
    RegisterLayoutGroups(L);
    RegisterScrolling(L);
}

}  // namespace Lua::Api
