// Script bindings of cameras, canvases, the canvas scaler, RectTransformUtility and the 2D polygon collider.
#include "engine/Camera.h"
#include "engine/PolygonCollider2D.h"
#include "engine/RectTransformUtility.h"
#include "engine/Transform.h"
#include "engine/ui/Widgets.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"

namespace Lua::Api {
namespace {

using Engine::Camera;
using Engine::RectTransform;
using Engine::RectTransformUtility;
using Engine::UI::Canvas;
using Engine::UI::CanvasScaler;

// A screen or viewport point: a Vector3, or a Vector2 (z 0).
Engine::Vector3 PointArg(const Args& a, int i) {
    // The widening of a Vector2 to z 0 is left to Args::Vector3, so the conversions that read
    // their point through here accept the same kinds of argument.
    return a.Vector3(i);
}

// The conversion is a template argument because a Lua C function is a bare function pointer and
// cannot carry the member to call. Each instantiation is therefore a function of its own. The
// camera is argument 1 and the point argument 2, which is what camera:WorldToScreenPoint(p)
// passes.
template <Engine::Vector3 (Camera::*F)(Engine::Vector3) const>
int CameraPoint(lua_State* L) {
    Args a(L);
    Push(L, (a.Self<Camera>().*F)(PointArg(a, 2)));
    return 1;
}

// Twin of CameraPoint for conversions that return a Ray. The return type is part of the member
// pointer's type, so CameraPoint's parameter cannot take them.
template <Engine::Ray (Camera::*F)(Engine::Vector3) const>
int CameraRay(lua_State* L) {
    Args a(L);
    Push(L, (a.Self<Camera>().*F)(PointArg(a, 2)));
    return 1;
}

// Asks the engine at every call and keeps nothing here, so the answer follows a change of main
// camera.
int MainCamera(lua_State* L) {
    PushObject(L, Camera::main());
    return 1;
}

// Builds the array from the engine's list at the time of the call; the script receives one value,
// not one per camera.
int AllCameras(lua_State* L) {
    PushArray(L, Camera::allCameras());
    return 1;
}

// Field entries name members of Camera, while pixelWidth, pixelHeight and aspect are given a
// getter and no setter. The point conversions go through CameraPoint and CameraRay instead of
// Bind, so that they read their point with PointArg and take a Vector2 as well.
void RegisterCamera(lua_State* L) {
    ClassBuilder(L, "Engine.Camera", "Engine.Component")
        .Type<Camera>()
        .StaticProperty("main", MainCamera)
        .StaticProperty("allCameras", AllCameras)
        .Field<&Camera::orthographic>("orthographic")
        .Field<&Camera::orthographicSize>("orthographicSize")
        .Field<&Camera::fieldOfView>("fieldOfView")
        .Field<&Camera::nearClipPlane>("nearClipPlane")
        .Field<&Camera::farClipPlane>("farClipPlane")
        .Field<&Camera::depth>("depth")
        .Field<&Camera::backgroundColor>("backgroundColor")
        .Field<&Camera::cullingMask>("cullingMask")
        .Property("pixelWidth", Bind<&Camera::pixelWidth>)
        .Property("pixelHeight", Bind<&Camera::pixelHeight>)
        .Property("aspect", Bind<&Camera::aspect>)
        .Method("WorldToScreenPoint", CameraPoint<&Camera::WorldToScreenPoint>)
        .Method("ScreenToWorldPoint", CameraPoint<&Camera::ScreenToWorldPoint>)
        .Method("WorldToViewportPoint", CameraPoint<&Camera::WorldToViewportPoint>)
        .Method("ViewportToWorldPoint", CameraPoint<&Camera::ViewportToWorldPoint>)
        .Method("ScreenToViewportPoint", CameraPoint<&Camera::ScreenToViewportPoint>)
        .Method("ViewportToScreenPoint", CameraPoint<&Camera::ViewportToScreenPoint>)
        .Method("ScreenPointToRay", CameraRay<&Camera::ScreenPointToRay>)
        .Method("ViewportPointToRay", CameraRay<&Camera::ViewportPointToRay>);
}

// Serves as the getter of rootCanvas, which is registered without a setter. The canvas is argument
// 1.
int GetRootCanvas(lua_State* L) {
    PushObject(L, Args(L).Self<Canvas>().rootCanvas());
    return 1;
}

// The canvas and its scaler are registered together, each next to the enum that its mode member
// uses.
void RegisterCanvas(lua_State* L) {
    using Engine::UI::RenderMode;
    using Engine::UI::ScaleMode;
    // The numbers are cast from the C++ enumerators, so scripts follow the header if its values
    // change. A new enumerator still has to be added here by hand.
    RegisterEnum(L, "Engine.RenderMode",
                 {{"ScreenSpaceOverlay", int(RenderMode::ScreenSpaceOverlay)},
                  {"ScreenSpaceCamera", int(RenderMode::ScreenSpaceCamera)},
                  {"WorldSpace", int(RenderMode::WorldSpace)}});
    // worldCamera refers to another object and so goes through GetRef and SetRef rather than
    // Field. Writes of scaleFactor go through SetScaleFactor, so whatever that setter does also
    // happens for scripts.
    ClassBuilder(L, "Engine.Canvas", "Engine.Component")
        .Type<Canvas>()
        .Field<&Canvas::renderMode>("renderMode")
        .Field<&Canvas::sortingOrder>("sortingOrder")
        .Field<&Canvas::planeDistance>("planeDistance")
        .Property("worldCamera", GetRef<&Canvas::worldCamera>, SetRef<&Canvas::worldCamera>)
        .Property("scaleFactor", Bind<&Canvas::scaleFactor>, Bind<&Canvas::SetScaleFactor>)
        .Property("isRootCanvas", Bind<&Canvas::isRootCanvas>)
        .Property("rootCanvas", GetRootCanvas);
    RegisterEnum(L, "Engine.UI.CanvasScaler.ScaleMode",
                 {{"ConstantPixelSize", int(ScaleMode::ConstantPixelSize)},
                  {"ScaleWithScreenSize", int(ScaleMode::ScaleWithScreenSize)},
                  {"ConstantPhysicalSize", int(ScaleMode::ConstantPhysicalSize)}});
    // scaleFactor here is a member of the scaler itself, separate from the property of the same
    // name on Engine.Canvas.
    ClassBuilder(L, "Engine.UI.CanvasScaler", "Engine.Component")
        .Type<CanvasScaler>()
        .Field<&CanvasScaler::uiScaleMode>("uiScaleMode")
        .Field<&CanvasScaler::referenceResolution>("referenceResolution")
        .Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
        .Field<&CanvasScaler::scaleFactor>("scaleFactor");
}

// A static function, so arguments count from 1 with the camera first. The camera is passed on as a
// pointer and read with Object's second argument true; the functions below dereference their
// RectTransform at once and read it without that flag. Keep the two forms apart when adding
// functions.
int WorldToScreenPoint(lua_State* L) {
    Args a(L);
    Push(L, RectTransformUtility::WorldToScreenPoint(a.Object<Camera>(1, true), a.Vector3(2)));
    return 1;
}
// Gives the script two results, as in: local ok, point = ScreenPointToLocalPointInRectangle(rect,
// screen, camera).
int ScreenPointToLocalPointInRectangle(lua_State* L) {
    Args a(L);
    // Filled by the call below through its last parameter. It is pushed whatever ok says, so a
    // script has to test the first result before it uses the second.
    Engine::Vector2 local;
    bool ok = RectTransformUtility::ScreenPointToLocalPointInRectangle(
        *a.Object<RectTransform>(1), a.Vector2(2), a.Object<Camera>(3, true), local);
    // The order of the pushes is the order of the results: the flag first, then the point.
    Push(L, ok);
    Push(L, local);
    return 2;
}
// Same arguments and same pair of results as the local variant, but the point is a Vector3.
int ScreenPointToWorldPointInRectangle(lua_State* L) {
    Args a(L);
    Engine::Vector3 world;
    bool ok = RectTransformUtility::ScreenPointToWorldPointInRectangle(
        *a.Object<RectTransform>(1), a.Vector2(2), a.Object<Camera>(3, true), world);
    Push(L, ok);
    Push(L, world);
    return 2;
}
// Takes the rectangle, screen point and camera in the same order as the two functions above, but
// returns a single value as there is no point to hand back.
int RectangleContainsScreenPoint(lua_State* L) {
    Args a(L);
    Push(L, RectTransformUtility::RectangleContainsScreenPoint(*a.Object<RectTransform>(1), a.Vector2(2),
                                                               a.Object<Camera>(3, true)));
    return 1;
}
// Differs from the ScreenPointToRay of Engine.Camera in its call: this one is static, takes the
// camera as an ordinary first argument and reads the point as a Vector2.
int ScreenPointToRay(lua_State* L) {
    Args a(L);
    Push(L, RectTransformUtility::ScreenPointToRay(a.Object<Camera>(1, true), a.Vector2(2)));
    return 1;
}

// No Type is given and the entries are Static, so scripts call them with a dot. A colon would
// shift the arguments by one.
void RegisterRectTransformUtility(lua_State* L) {
    ClassBuilder(L, "Engine.RectTransformUtility")
        .Static("WorldToScreenPoint", WorldToScreenPoint)
        .Static("ScreenPointToRay", ScreenPointToRay)
        .Static("ScreenPointToLocalPointInRectangle", ScreenPointToLocalPointInRectangle)
        .Static("ScreenPointToWorldPointInRectangle", ScreenPointToWorldPointInRectangle)
        .Static("RectangleContainsScreenPoint", RectangleContainsScreenPoint);
}

// The outline as a list view of copies of its points; written with a list view or a 1-based table of 2D
// vectors, refused whole if one is not.
int GetPolygonPoints(lua_State* L) {
    PushList(L, Args(L).Self<Engine::PolygonCollider2D>().points);
    return 1;
}

// Called as a property setter: the collider is argument 1 and the new value argument 2.
int SetPolygonPoints(lua_State* L) {
    Args a(L);
    Engine::PolygonCollider2D& collider = a.Self<Engine::PolygonCollider2D>();
    // ReadListArg returns a complete vector before the assignment runs. If an element is refused,
    // the exception leaves collider.points as it was.
    collider.points = ReadListArg<Engine::Vector2>(
        L, 2, "a list or a table of 2D vectors expected",
        [](lua_State* S) -> std::optional<Engine::Vector2> {
            // Args::Vector2 reports a bad value by throwing an ArgError about a stack slot, which
            // would mean nothing to the script's author. It is turned into an empty optional, so
            // that the error is worded by the last lambda instead: for the third element, "point 3
            // is not a 2D vector". Other exceptions pass through.
            try {
                // The element to convert is on top of the stack, and its index is taken from
                // lua_gettop because the slot depends on what lies below it.
                return Args(S).Vector2(lua_gettop(S));
            } catch (const ArgError&) {
                return std::nullopt;
            }
        },
        [](int i) { return "point " + std::to_string(i) + " is not a 2D vector"; });
    return 0;
}

// points has a hand-written getter and setter because it is a whole list; offset and OverlapPoint
// need no conversion code of their own.
void RegisterCollider(lua_State* L) {
    using Engine::PolygonCollider2D;
    ClassBuilder(L, "Engine.PolygonCollider2D", "Engine.Component")
        .Type<PolygonCollider2D>()
        .Field<&PolygonCollider2D::offset>("offset")
        .Property("points", GetPolygonPoints, SetPolygonPoints)
        .Method("OverlapPoint", Bind<&PolygonCollider2D::OverlapPoint>);
}

}  // namespace

// The one function of this namespace block that is visible outside; the helpers above have
// internal linkage. A new group of bindings needs its call added here.
void RegisterGeometry(lua_State* L) {
    RegisterCamera(L);
    RegisterCanvas(L);
    RegisterRectTransformUtility(L);
    RegisterCollider(L);
}

}  // namespace Lua::Api
