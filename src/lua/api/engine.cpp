// Script bindings of the engine classes under the table Engine (objects, transforms, application, time,
// input, debug log, screen).
#include <memory>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Widgets.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"

namespace Lua::Api {
namespace {

using Engine::Component;
using Engine::GameObject;
using Engine::RectTransform;
using Engine::Transform;

// Any value as the engine log shows it (tostring).
std::string Text(lua_State* L, int i) {
    // Calling the script's global tostring makes nil, booleans and tables with a __tostring
    // metamethod printable; lua_tolstring by itself gives null for those.
    lua_getglobal(L, "tostring");
    // The index must be positive: the function pushed just before would shift a negative one by a
    // slot.
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    std::string s = text ? std::string(text, size) : "";  // the whole string: a NUL does not end it
    // Popped after the copy, because text points into the Lua string, which may be collected once
    // it has left the stack.
    lua_pop(L, 1);
    return s;
}

int DontDestroyOnLoad(lua_State* L) {
    Args a(L);
    Engine::Object* o = a.AnyObject(1);
    // A component stands for its GameObject here. An object that is neither is left alone without
    // an error.
    if (auto* go = dynamic_cast<GameObject*>(o))
        go->DontDestroyOnLoad();
    else if (auto* c = dynamic_cast<Component*>(o))
        c->gameObject().DontDestroyOnLoad();
    return 0;
}

int Destroy(lua_State* L) {
    // The true makes the argument optional, so a script may pass nil, which arrives as a null
    // pointer.
    Engine::Object::Destroy(Args(L).AnyObject(1, true));
    return 0;
}

int DestroyImmediate(lua_State* L) {
    Engine::Object::DestroyImmediate(Args(L).AnyObject(1, true));
    return 0;
}

// A copy of an object (or of a component's object, giving the copy's counterpart component) under an
// optional parent, a Transform or a GameObject.
int Instantiate(lua_State* L) {
    Args a(L);
    Engine::Object* original = a.AnyObject(1);
    Transform* parent = nullptr;
    // The parent stays null when argument 2 is missing or nil. A GameObject stands for its own
    // transform, and any other object is an error, so a wrong parent is not silently dropped.
    if (Engine::Object* p = a.AnyObject(2, true)) {
        if (auto* t = dynamic_cast<Transform*>(p))
            parent = t;
        else if (auto* go = dynamic_cast<GameObject*>(p))
            parent = &go->transform();
        else
            throw ArgError(2, "Transform or GameObject expected");
    }
    // A GameObject needs no search for a counterpart: the copy itself is the result.
    if (auto* go = dynamic_cast<GameObject*>(original)) {
        PushObject(L, &Engine::Instantiate(*go, parent));
        return 1;
    }
    auto* component = dynamic_cast<Component*>(original);
    if (!component) throw ArgError(1, "GameObject or Component expected");
    // The counterpart is found by position: if the component is third in its object's list, index
    // is 2 and the copy's component 2 is returned. This holds as long as Instantiate keeps the
    // order of components. The search has no end test of its own, so it also needs the component
    // to be in its own object's list.
    const auto& list = component->gameObject().components();
    size_t index = 0;
    while (list[index].get() != component) ++index;
    // The whole object is copied even though the script passed one component, since a component
    // lives on a GameObject.
    GameObject& copy = Engine::Instantiate(component->gameObject(), parent);
    PushObject(L, copy.components()[index].get());
    return 1;
}

void RegisterObject(lua_State* L) {
    // Destroy, Instantiate and the other statics take their object as argument 1 and are called
    // with a dot: Engine.Object.Destroy(o). GetInstanceID is a method and gets the object through
    // the colon.
    ClassBuilder(L, "Engine.Object")
        .Type<Engine::Object>()
        .Property("name", Bind<&Engine::Object::name>, Bind<&Engine::Object::SetName>)
        .Method("GetInstanceID", Bind<&Engine::Object::GetInstanceID>)
        .Static("Destroy", Destroy)
        .Static("DestroyImmediate", DestroyImmediate)
        .Static("Instantiate", Instantiate)
        .Static("DontDestroyOnLoad", DontDestroyOnLoad);
}

// The shared end of both GetComponent bindings. It returns the result count 1, so a caller can
// return its value straight to Lua.
int GetComponent(lua_State* L, GameObject& go, const std::string& typeName) {
    PushObject(L, go.GetComponentByName(typeName));
    return 1;
}

int NewGameObject(lua_State* L) {
    // GameObject.New() without a name creates "New Game Object".
    PushObject(L, &GameObject::Create(Args(L).String(1, "New Game Object")));
    return 1;
}

int FindGameObjectsWithTag(lua_State* L) {
    PushArray(L, GameObject::FindGameObjectsWithTag(Args(L).String(1)));
    return 1;
}

int GameObjectGetComponent(lua_State* L) {
    Args a(L);
    return GetComponent(L, a.Self<GameObject>(), a.String(2));
}

int AddComponent(lua_State* L) {
    Args a(L);
    GameObject& go = a.Self<GameObject>();
    std::string typeName = a.String(2);
    auto component = Engine::ComponentRegistry::Create(typeName);
    // Thrown before Attach, so an unknown type name leaves the object unchanged. A type can be
    // added by name here once ComponentRegistry knows it.
    if (!component) throw std::runtime_error("AddComponent: unknown component type " + typeName);
    // The object takes over the component, and the script gets the reference that Attach returns,
    // since the local pointer is empty after the move.
    PushObject(L, &go.Attach(std::move(component)));
    return 1;
}

void RegisterGameObject(lua_State* L) {
    // activeSelf and activeInHierarchy have no setter; a script changes the active state through
    // SetActive.
    ClassBuilder(L, "Engine.GameObject", "Engine.Object")
        .Type<GameObject>()
        .New(NewGameObject)
        .Static("Find", Bind<&GameObject::Find>)
        .Static("FindWithTag", Bind<&GameObject::FindWithTag>)
        .Static("FindGameObjectsWithTag", FindGameObjectsWithTag)
        .Property("transform", Bind<&GameObject::transform>)
        .Property("tag", Bind<&GameObject::tag>, Bind<&GameObject::SetTag>)
        .Property("layer", Bind<&GameObject::layer>, Bind<&GameObject::SetLayer>)
        .Property("activeSelf", Bind<&GameObject::activeSelf>)
        .Property("activeInHierarchy", Bind<&GameObject::activeInHierarchy>)
        .Method("SetActive", Bind<&GameObject::SetActive>)
        .Method("CompareTag", Bind<&GameObject::CompareTag>)
        .Method("GetComponent", GameObjectGetComponent)
        .Method("AddComponent", AddComponent);
}

int ComponentGetComponent(lua_State* L) {
    Args a(L);
    // A component looks up its siblings: the search runs on the GameObject it belongs to.
    return GetComponent(L, a.Self<Component>().gameObject(), a.String(2));
}

void RegisterComponent(lua_State* L) {
    // Unlike on GameObject, tag has a getter alone here; a script sets it through
    // c.gameObject.tag.
    ClassBuilder(L, "Engine.Component", "Engine.Object")
        .Type<Component>()
        .Property("gameObject", Bind<&Component::gameObject>)
        .Property("transform", Bind<&Component::transform>)
        .Property("tag", Bind<&Component::tag>)
        .Property("enabled", Bind<&Component::enabled>, Bind<&Component::SetEnabled>)
        .Property("isActiveAndEnabled", Bind<&Component::isActiveAndEnabled>)
        .Method("CompareTag", Bind<&Component::CompareTag>)
        .Method("GetComponent", ComponentGetComponent);
}

// The parent setter and SetParent: a nil parent detaches; worldPositionStays defaults to true.
int SetParent(lua_State* L) {
    Args a(L);
    // An assignment t.parent = p brings no argument 3, so it acts like t:SetParent(p, true). A
    // script that wants false has to call the method.
    a.Self<Transform>().SetParent(a.Object<Transform>(2, true), a.Bool(3, true));
    return 0;
}

int GetChild(lua_State* L) {
    Args a(L);
    Transform& t = a.Self<Transform>();
    int index = a.Int(2);
    // Indices count from 0, unlike Lua arrays: with 3 children 0 to 2 pass and 3 raises an
    // argument error. The check comes first so that GetChild is never called with an index outside
    // the list.
    if (index < 0 || index >= t.childCount())
        throw ArgError(2, "child index " + std::to_string(index) + " out of range");
    PushObject(L, t.GetChild(index));
    return 1;
}

// A point or direction argument: one vector, or its three coordinates.
Engine::Vector3 PointArg(const Args& a, int i) {
    // Vectors reach C++ as tables, so the type of the first argument decides. Otherwise three
    // numbers are read from i on: t:TransformPoint(1, 2, 3) has them at arguments 2, 3 and 4.
    if (a.Type(i) == LUA_TTABLE) return a.Vector3(i);
    return {static_cast<float>(a.Number(i)), static_cast<float>(a.Number(i + 1)),
            static_cast<float>(a.Number(i + 2))};
}

// The member function is a template argument, so one body serves the six point, direction and
// vector conversions. It fits const methods of Transform that take and return a Vector3.
template <Engine::Vector3 (Transform::*F)(Engine::Vector3) const>
int PointMethod(lua_State* L) {
    Args a(L);
    Push(L, (a.Self<Transform>().*F)(PointArg(a, 2)));
    return 1;
}

// The engine fills a caller's array of 4, while scripts get a new table of 4 vectors as the result
// and pass no array in.
int GetCorners(lua_State* L, bool world) {
    Args a(L);
    Engine::Vector3 corners[4];
    if (world)
        a.Self<RectTransform>().GetWorldCorners(corners);
    else
        a.Self<RectTransform>().GetLocalCorners(corners);
    PushArray(L, std::vector<Engine::Vector3>(std::begin(corners), std::end(corners)));
    return 1;
}
// Lua calls a function with the state as its one parameter, so each value of the flag needs a
// wrapper.
int GetWorldCorners(lua_State* L) {
    return GetCorners(L, true);
}
int GetLocalCorners(lua_State* L) {
    return GetCorners(L, false);
}

void RegisterTransform(lua_State* L) {
    // SetParent is bound twice, as the setter of parent and as a method. Properties without a
    // second function, such as lossyScale, right, up, forward and childCount, are read-only for
    // scripts.
    ClassBuilder(L, "Engine.Transform", "Engine.Component")
        .Type<Transform>()
        .Property("localPosition", Bind<&Transform::localPosition>, Bind<&Transform::SetLocalPosition>)
        .Property("localRotation", Bind<&Transform::localRotation>, Bind<&Transform::SetLocalRotation>)
        .Property("localEulerAngles", Bind<&Transform::localEulerAngles>,
                  Bind<&Transform::SetLocalEulerAngles>)
        .Property("localScale", Bind<&Transform::localScale>, Bind<&Transform::SetLocalScale>)
        .Property("position", Bind<&Transform::position>, Bind<&Transform::SetPosition>)
        .Property("rotation", Bind<&Transform::rotation>, Bind<&Transform::SetRotation>)
        .Property("eulerAngles", Bind<&Transform::eulerAngles>, Bind<&Transform::SetEulerAngles>)
        .Property("lossyScale", Bind<&Transform::lossyScale>)
        .Property("right", Bind<&Transform::right>)
        .Property("up", Bind<&Transform::up>)
        .Property("forward", Bind<&Transform::forward>)
        .Property("parent", Bind<&Transform::parent>, SetParent)
        .Property("childCount", Bind<&Transform::childCount>)
        .Method("TransformPoint", PointMethod<&Transform::TransformPoint>)
        .Method("InverseTransformPoint", PointMethod<&Transform::InverseTransformPoint>)
        .Method("TransformDirection", PointMethod<&Transform::TransformDirection>)
        .Method("InverseTransformDirection", PointMethod<&Transform::InverseTransformDirection>)
        .Method("TransformVector", PointMethod<&Transform::TransformVector>)
        .Method("InverseTransformVector", PointMethod<&Transform::InverseTransformVector>)
        .Method("SetParent", SetParent)
        .Method("GetChild", GetChild)
        .Method("Find", Bind<&Transform::Find>)
        .Method("GetSiblingIndex", Bind<&Transform::GetSiblingIndex>)
        .Method("SetSiblingIndex", Bind<&Transform::SetSiblingIndex>)
        .Method("SetAsLastSibling", Bind<&Transform::SetAsLastSibling>)
        .Method("SetAsFirstSibling", Bind<&Transform::SetAsFirstSibling>);

    using Axis = RectTransform::Axis;
    using Edge = RectTransform::Edge;
    // Engine.Transform is the base, so the position, parent and child members above are not
    // repeated for rectangles.
    ClassBuilder(L, "Engine.RectTransform", "Engine.Transform")
        .Type<RectTransform>()
        .Property("anchoredPosition", Bind<&RectTransform::anchoredPosition>,
                  Bind<&RectTransform::SetAnchoredPosition>)
        .Property("anchoredPosition3D", Bind<&RectTransform::anchoredPosition3D>,
                  Bind<&RectTransform::SetAnchoredPosition3D>)
        .Property("sizeDelta", Bind<&RectTransform::sizeDelta>, Bind<&RectTransform::SetSizeDelta>)
        .Property("pivot", Bind<&RectTransform::pivot>, Bind<&RectTransform::SetPivot>)
        .Property("anchorMin", Bind<&RectTransform::anchorMin>, Bind<&RectTransform::SetAnchorMin>)
        .Property("anchorMax", Bind<&RectTransform::anchorMax>, Bind<&RectTransform::SetAnchorMax>)
        .Property("offsetMin", Bind<&RectTransform::offsetMin>, Bind<&RectTransform::SetOffsetMin>)
        .Property("offsetMax", Bind<&RectTransform::offsetMax>, Bind<&RectTransform::SetOffsetMax>)
        .Property("rect", Bind<&RectTransform::rect>)
        .Method("GetWorldCorners", GetWorldCorners)
        .Method("GetLocalCorners", GetLocalCorners)
        .Method("SetSizeWithCurrentAnchors", Bind<&RectTransform::SetSizeWithCurrentAnchors>)
        .Method("SetInsetAndSizeFromParentEdge", Bind<&RectTransform::SetInsetAndSizeFromParentEdge>);
    // The numbers are taken from the C++ enumerators, so the script tables follow if the enum is
    // renumbered. A new enumerator still needs its own entry here.
    RegisterEnum(L, "Engine.RectTransform.Axis",
                 {{"Horizontal", int(Axis::Horizontal)}, {"Vertical", int(Axis::Vertical)}});
    RegisterEnum(L, "Engine.RectTransform.Edge",
                 {{"Left", int(Edge::Left)},
                  {"Right", int(Edge::Right)},
                  {"Top", int(Edge::Top)},
                  {"Bottom", int(Edge::Bottom)}});
}

int Quit(lua_State* L) {
    // Application.Quit() without an argument passes 0.
    Engine::Application::Quit(Args(L).Number(1, 0));
    return 0;
}

void RegisterApplication(lua_State* L) {
    using Engine::Application;
    using Engine::RuntimePlatform;
    RegisterEnum(L, "Engine.RuntimePlatform",
                 {{"Android", int(RuntimePlatform::Android)},
                  {"IPhonePlayer", int(RuntimePlatform::IPhonePlayer)},
                  {"WindowsPlayer", int(RuntimePlatform::WindowsPlayer)},
                  {"OSXPlayer", int(RuntimePlatform::OSXPlayer)},
                  {"LinuxPlayer", int(RuntimePlatform::LinuxPlayer)},
                  {"WebGLPlayer", int(RuntimePlatform::WebGLPlayer)},
                  {"WindowsEditor", int(RuntimePlatform::WindowsEditor)}});
    // Application has no instances for scripts: its values are properties of the class table
    // itself, and runInBackground is the one that can be assigned.
    ClassBuilder(L, "Engine.Application")
        .Static("Quit", Quit)
        .StaticProperty("persistentDataPath", Bind<&Application::persistentDataPath>)
        .StaticProperty("streamingAssetsPath", Bind<&Application::streamingAssetsPath>)
        .StaticProperty("dataPath", Bind<&Application::dataPath>)
        .StaticProperty("platform", Bind<&Application::platform>)
        .StaticProperty("isEditor", Bind<&Application::isEditor>)
        .StaticProperty("runInBackground", Bind<&Application::runInBackground>,
                        Bind<&Application::SetRunInBackground>);

    using Engine::Screen;
    // NeverSleep follows the constant in Screen, while SystemSetting is a literal written here and
    // has to be kept in step by hand.
    RegisterEnum(L, "Engine.SleepTimeout", {{"NeverSleep", Screen::NeverSleep}, {"SystemSetting", -2}});
    ClassBuilder(L, "Engine.Screen")
        .StaticProperty("width", Bind<&Screen::width>)
        .StaticProperty("height", Bind<&Screen::height>)
        .StaticProperty("sleepTimeout", Bind<&Screen::sleepTimeout>, Bind<&Screen::SetSleepTimeout>);
}

void RegisterTime(lua_State* L) {
    using Engine::Time;
    // timeScale is the one value with a setter; the clocks and the frame count are read-only.
    ClassBuilder(L, "Engine.Time")
        .StaticProperty("time", Bind<&Time::time>)
        .StaticProperty("deltaTime", Bind<&Time::deltaTime>)
        .StaticProperty("unscaledTime", Bind<&Time::unscaledTime>)
        .StaticProperty("unscaledDeltaTime", Bind<&Time::unscaledDeltaTime>)
        .StaticProperty("fixedDeltaTime", Bind<&Time::fixedDeltaTime>)
        .StaticProperty("frameCount", Bind<&Time::frameCount>)
        .StaticProperty("realtimeSinceStartup", Bind<&Time::realtimeSinceStartup>)
        .StaticProperty("timeScale", Bind<&Time::timeScale>, Bind<&Time::SetTimeScale>);
}

void RegisterInput(lua_State* L) {
    using Engine::Input;
    using Engine::KeyCode;
    // Keys not listed have no name in scripts, so a script that needs another key needs an entry
    // here as well.
    RegisterEnum(L, "Engine.KeyCode",
                 {{"None", int(KeyCode::None)},
                  {"Escape", int(KeyCode::Escape)},
                  {"Return", int(KeyCode::Return)},
                  {"Space", int(KeyCode::Space)},
                  {"Backspace", int(KeyCode::Backspace)},
                  {"Mouse0", int(KeyCode::Mouse0)}});
    // The functions are bound directly, so key and button arguments are converted by Bind from the
    // C++ parameter types.
    ClassBuilder(L, "Engine.Input")
        .Static("GetKeyDown", Bind<&Input::GetKeyDown>)
        .Static("GetKey", Bind<&Input::GetKey>)
        .Static("GetKeyUp", Bind<&Input::GetKeyUp>)
        .Static("GetMouseButtonDown", Bind<&Input::GetMouseButtonDown>)
        .Static("GetMouseButton", Bind<&Input::GetMouseButton>)
        .Static("GetMouseButtonUp", Bind<&Input::GetMouseButtonUp>)
        .StaticProperty("mousePosition", Bind<&Input::mousePosition>)
        .StaticProperty("acceleration", Bind<&Input::acceleration>);
}

int Log(lua_State* L) {
    // One argument is logged: Debug.Log("a", 1) writes "a". A script that wants more has to join
    // the values first.
    Engine::Debug::Log(Text(L, 1));
    return 0;
}

int LogWarning(lua_State* L) {
    Engine::Debug::LogWarning(Text(L, 1));
    return 0;
}

int LogError(lua_State* L) {
    // The script's own traceback, not the native one.
    std::string message = Text(L, 1);
    // Level 1 skips level 0, which is this C function, so the trace starts at the script line that
    // called LogError. The null message adds no heading, because the text is passed to the log
    // separately.
    luaL_traceback(L, L, nullptr, 1);
    // Copied into a std::string before the pop, for the same reason as in Text.
    std::string traceback = lua_tostring(L, -1);
    lua_pop(L, 1);
    Engine::Debug::LogError(message, traceback);
    return 0;
}

void RegisterDebug(lua_State* L) {
    ClassBuilder(L, "Engine.Debug")
        .Static("Log", Log)
        .Static("LogWarning", LogWarning)
        .Static("LogError", LogError);
}

}  // namespace

void RegisterEngine(lua_State* L) {
    // Base classes come first: Object before GameObject and Component, and Component before
    // Transform, since each builder names its base. Keep that order when adding a class.
    RegisterObject(L);
    RegisterGameObject(L);
    RegisterComponent(L);
    RegisterTransform(L);
    RegisterGeometry(L);
    RegisterApplication(L);
    RegisterTime(L);
    RegisterInput(L);
    RegisterDebug(L);
    RegisterPlayerPrefs(L);
}

}  // namespace Lua::Api
