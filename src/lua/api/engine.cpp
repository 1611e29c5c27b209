// Script bindings of the engine classes under the table Engine (objects, transforms, application, time,
// input, debug log, screen).
#include <memory>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/World.h"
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
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return s;
}

void RegisterObject(lua_State* L) {
    ClassBuilder(L, "Engine.Object")
        .Type<Engine::Object>()
        .Property(
            "name", [](lua_State* L) { Push(L, Args(L).Self<Engine::Object>().name()); return 1; },
            [](lua_State* L) { Args a(L); a.Self<Engine::Object>().SetName(a.String(2)); return 0; })
        .Method("GetInstanceID",
                [](lua_State* L) {
                    Push(L, static_cast<int64_t>(Args(L).Self<Engine::Object>().GetInstanceID()));
                    return 1;
                })
        .Static("Destroy", [](lua_State* L) { Engine::Object::Destroy(Args(L).AnyObject(1, true)); return 0; })
        .Static("DestroyImmediate",
                [](lua_State* L) { Engine::Object::DestroyImmediate(Args(L).AnyObject(1, true)); return 0; })
        .Static("DontDestroyOnLoad", [](lua_State* L) {
            Args a(L);
            Engine::Object* o = a.AnyObject(1);
            if (auto* go = dynamic_cast<GameObject*>(o)) go->DontDestroyOnLoad();
            else if (auto* c = dynamic_cast<Component*>(o)) c->gameObject().DontDestroyOnLoad();
            return 0;
        });
}

int GetComponent(lua_State* L, GameObject& go, const std::string& typeName) {
    PushObject(L, go.GetComponentByName(typeName));
    return 1;
}

void RegisterGameObject(lua_State* L) {
    ClassBuilder(L, "Engine.GameObject", "Engine.Object")
        .Type<GameObject>()
        .New([](lua_State* L) {
            Args a(L);
            PushObject(L, &GameObject::Create(a.String(1, "New Game Object")));
            return 1;
        })
        .Static("Find", [](lua_State* L) { PushObject(L, GameObject::Find(Args(L).String(1))); return 1; })
        .Static("FindWithTag",
                [](lua_State* L) { PushObject(L, GameObject::FindWithTag(Args(L).String(1))); return 1; })
        .Static("FindGameObjectsWithTag",
                [](lua_State* L) {
                    PushArray(L, GameObject::FindGameObjectsWithTag(Args(L).String(1)));
                    return 1;
                })
        .Property("transform", [](lua_State* L) { PushObject(L, &Args(L).Self<GameObject>().transform()); return 1; })
        .Property(
            "tag", [](lua_State* L) { Push(L, Args(L).Self<GameObject>().tag()); return 1; },
            [](lua_State* L) { Args a(L); a.Self<GameObject>().SetTag(a.String(2)); return 0; })
        .Property(
            "layer", [](lua_State* L) { Push(L, Args(L).Self<GameObject>().layer()); return 1; },
            [](lua_State* L) { Args a(L); a.Self<GameObject>().SetLayer(a.Int(2)); return 0; })
        .Property("activeSelf", [](lua_State* L) { Push(L, Args(L).Self<GameObject>().activeSelf()); return 1; })
        .Property("activeInHierarchy",
                  [](lua_State* L) { Push(L, Args(L).Self<GameObject>().activeInHierarchy()); return 1; })
        .Method("SetActive", [](lua_State* L) { Args a(L); a.Self<GameObject>().SetActive(a.Bool(2)); return 0; })
        .Method("CompareTag",
                [](lua_State* L) { Args a(L); Push(L, a.Self<GameObject>().CompareTag(a.String(2))); return 1; })
        .Method("GetComponent",
                [](lua_State* L) { Args a(L); return GetComponent(L, a.Self<GameObject>(), a.String(2)); })
        .Method("AddComponent", [](lua_State* L) {
            Args a(L);
            GameObject& go = a.Self<GameObject>();
            std::string typeName = a.String(2);
            auto component = Engine::ComponentRegistry::Create(typeName);
            if (!component) throw std::runtime_error("AddComponent: unknown component type " + typeName);
            PushObject(L, &go.Attach(std::move(component)));
            return 1;
        });
}

void RegisterComponent(lua_State* L) {
    ClassBuilder(L, "Engine.Component", "Engine.Object")
        .Type<Component>()
        .Property("gameObject", [](lua_State* L) { PushObject(L, &Args(L).Self<Component>().gameObject()); return 1; })
        .Property("transform", [](lua_State* L) { PushObject(L, &Args(L).Self<Component>().transform()); return 1; })
        .Property("tag", [](lua_State* L) { Push(L, Args(L).Self<Component>().tag()); return 1; })
        .Property(
            "enabled", [](lua_State* L) { Push(L, Args(L).Self<Component>().enabled()); return 1; },
            [](lua_State* L) { Args a(L); a.Self<Component>().SetEnabled(a.Bool(2)); return 0; })
        .Property("isActiveAndEnabled",
                  [](lua_State* L) { Push(L, Args(L).Self<Component>().isActiveAndEnabled()); return 1; })
        .Method("CompareTag",
                [](lua_State* L) { Args a(L); Push(L, a.Self<Component>().CompareTag(a.String(2))); return 1; })
        .Method("GetComponent", [](lua_State* L) {
            Args a(L);
            return GetComponent(L, a.Self<Component>().gameObject(), a.String(2));
        });
}

template <Engine::Vector3 Transform::*Field>
void Vector3Property(ClassBuilder& b, const char* name) {
    b.Property(
        name, [](lua_State* L) { Push(L, Args(L).Self<Transform>().*Field); return 1; },
        [](lua_State* L) { Args a(L); a.Self<Transform>().*Field = a.Vector3(2); return 0; });
}

template <Engine::Vector2 RectTransform::*Field>
void Vector2Property(ClassBuilder& b, const char* name) {
    b.Property(
        name, [](lua_State* L) { Push(L, Args(L).Self<RectTransform>().*Field); return 1; },
        [](lua_State* L) { Args a(L); a.Self<RectTransform>().*Field = a.Vector2(2); return 0; });
}

void RegisterTransform(lua_State* L) {
    ClassBuilder b(L, "Engine.Transform", "Engine.Component");
    b.Type<Transform>();
    Vector3Property<&Transform::localPosition>(b, "localPosition");
    Vector3Property<&Transform::localEulerAngles>(b, "localEulerAngles");
    Vector3Property<&Transform::localScale>(b, "localScale");
    b.Property("position", [](lua_State* L) { Push(L, Args(L).Self<Transform>().position()); return 1; })
        .Property(
            "parent", [](lua_State* L) { PushObject(L, Args(L).Self<Transform>().parent()); return 1; },
            [](lua_State* L) {
                Args a(L);
                a.Self<Transform>().SetParent(a.Object<Transform>(2, true));
                return 0;
            })
        .Property("childCount", [](lua_State* L) { Push(L, Args(L).Self<Transform>().childCount()); return 1; })
        .Method("SetParent",
                [](lua_State* L) {
                    Args a(L);
                    a.Self<Transform>().SetParent(a.Object<Transform>(2, true), a.Bool(3, true));
                    return 0;
                })
        .Method("GetChild",
                [](lua_State* L) {
                    Args a(L);
                    Transform& t = a.Self<Transform>();
                    int index = a.Int(2);
                    if (index < 0 || index >= t.childCount())
                        throw ArgError(2, "child index " + std::to_string(index) + " out of range");
                    PushObject(L, t.GetChild(index));
                    return 1;
                })
        .Method("Find",
                [](lua_State* L) { Args a(L); PushObject(L, a.Self<Transform>().Find(a.String(2))); return 1; })
        .Method("GetSiblingIndex",
                [](lua_State* L) { Push(L, Args(L).Self<Transform>().GetSiblingIndex()); return 1; })
        .Method("SetSiblingIndex",
                [](lua_State* L) { Args a(L); a.Self<Transform>().SetSiblingIndex(a.Int(2)); return 0; })
        .Method("SetAsLastSibling", [](lua_State* L) { Args(L).Self<Transform>().SetAsLastSibling(); return 0; })
        .Method("SetAsFirstSibling", [](lua_State* L) { Args(L).Self<Transform>().SetAsFirstSibling(); return 0; });

    ClassBuilder r(L, "Engine.RectTransform", "Engine.Transform");
    r.Type<RectTransform>();
    Vector2Property<&RectTransform::anchoredPosition>(r, "anchoredPosition");
    Vector2Property<&RectTransform::sizeDelta>(r, "sizeDelta");
    Vector2Property<&RectTransform::pivot>(r, "pivot");
    Vector2Property<&RectTransform::anchorMin>(r, "anchorMin");
    Vector2Property<&RectTransform::anchorMax>(r, "anchorMax");
    r.Property(
         "offsetMin", [](lua_State* L) { Push(L, Args(L).Self<RectTransform>().offsetMin()); return 1; },
         [](lua_State* L) { Args a(L); a.Self<RectTransform>().SetOffsetMin(a.Vector2(2)); return 0; })
        .Property(
            "offsetMax", [](lua_State* L) { Push(L, Args(L).Self<RectTransform>().offsetMax()); return 1; },
            [](lua_State* L) { Args a(L); a.Self<RectTransform>().SetOffsetMax(a.Vector2(2)); return 0; });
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
    ClassBuilder(L, "Engine.Application")
        .Static("Quit", [](lua_State* L) { Application::Quit(Args(L).Int(1, 0)); return 0; })
        .StaticProperty("persistentDataPath", [](lua_State* L) { Push(L, Application::persistentDataPath()); return 1; })
        .StaticProperty("streamingAssetsPath",
                        [](lua_State* L) { Push(L, Application::streamingAssetsPath()); return 1; })
        .StaticProperty("dataPath", [](lua_State* L) { Push(L, Application::dataPath()); return 1; })
        .StaticProperty("platform", [](lua_State* L) { Push(L, int(Application::platform())); return 1; })
        .StaticProperty("isEditor", [](lua_State* L) { Push(L, Application::isEditor()); return 1; })
        .StaticProperty(
            "runInBackground", [](lua_State* L) { Push(L, Application::runInBackground()); return 1; },
            [](lua_State* L) { Application::SetRunInBackground(Args(L).Bool(1)); return 0; });

    using Engine::Screen;
    RegisterEnum(L, "Engine.SleepTimeout", {{"NeverSleep", Screen::NeverSleep}, {"SystemSetting", -2}});
    ClassBuilder(L, "Engine.Screen")
        .StaticProperty("width", [](lua_State* L) { Push(L, Screen::width()); return 1; })
        .StaticProperty("height", [](lua_State* L) { Push(L, Screen::height()); return 1; })
        .StaticProperty(
            "sleepTimeout", [](lua_State* L) { Push(L, Screen::sleepTimeout()); return 1; },
            [](lua_State* L) { Screen::SetSleepTimeout(Args(L).Int(1)); return 0; });
}

void RegisterTime(lua_State* L) {
    using Engine::Time;
    ClassBuilder(L, "Engine.Time")
        .StaticProperty("time", [](lua_State* L) { Push(L, Time::time()); return 1; })
        .StaticProperty("deltaTime", [](lua_State* L) { Push(L, Time::deltaTime()); return 1; })
        .StaticProperty("fixedDeltaTime", [](lua_State* L) { Push(L, Time::fixedDeltaTime()); return 1; })
        .StaticProperty("frameCount", [](lua_State* L) { Push(L, Time::frameCount()); return 1; })
        .StaticProperty("realtimeSinceStartup",
                        [](lua_State* L) { Push(L, Time::realtimeSinceStartup()); return 1; })
        .StaticProperty(
            "timeScale", [](lua_State* L) { Push(L, Time::timeScale()); return 1; },
            [](lua_State* L) { Time::SetTimeScale(Args(L).Number(1)); return 0; });
}

Engine::KeyCode Key(const Args& a, int i) { return static_cast<Engine::KeyCode>(a.Int(i)); }

void RegisterInput(lua_State* L) {
    using Engine::Input;
    using Engine::KeyCode;
    RegisterEnum(L, "Engine.KeyCode",
                 {{"None", int(KeyCode::None)},
                  {"Escape", int(KeyCode::Escape)},
                  {"Return", int(KeyCode::Return)},
                  {"Space", int(KeyCode::Space)},
                  {"Backspace", int(KeyCode::Backspace)},
                  {"Mouse0", int(KeyCode::Mouse0)}});
    ClassBuilder(L, "Engine.Input")
        .Static("GetKeyDown", [](lua_State* L) { Args a(L); Push(L, Input::GetKeyDown(Key(a, 1))); return 1; })
        .Static("GetKey", [](lua_State* L) { Args a(L); Push(L, Input::GetKey(Key(a, 1))); return 1; })
        .Static("GetKeyUp", [](lua_State* L) { Args a(L); Push(L, Input::GetKeyUp(Key(a, 1))); return 1; })
        .Static("GetMouseButtonDown",
                [](lua_State* L) { Push(L, Input::GetMouseButtonDown(Args(L).Int(1))); return 1; })
        .Static("GetMouseButton", [](lua_State* L) { Push(L, Input::GetMouseButton(Args(L).Int(1))); return 1; })
        .Static("GetMouseButtonUp",
                [](lua_State* L) { Push(L, Input::GetMouseButtonUp(Args(L).Int(1))); return 1; })
        .StaticProperty("mousePosition", [](lua_State* L) { Push(L, Input::mousePosition()); return 1; });
}

void RegisterDebug(lua_State* L) {
    using Engine::Debug;
    ClassBuilder(L, "Engine.Debug")
        .Static("Log", [](lua_State* L) { Debug::Log(Text(L, 1)); return 0; })
        .Static("LogWarning", [](lua_State* L) { Debug::LogWarning(Text(L, 1)); return 0; })
        .Static("LogError", [](lua_State* L) {
            // The script's own traceback, not the native one.
            std::string message = Text(L, 1);
            luaL_traceback(L, L, nullptr, 1);
            std::string traceback = lua_tostring(L, -1);
            lua_pop(L, 1);
            Debug::LogError(message, traceback);
            return 0;
        });
}

}  // namespace

void RegisterEngine(lua_State* L) {
    RegisterObject(L);
    RegisterGameObject(L);
    RegisterComponent(L);
    RegisterTransform(L);
    RegisterApplication(L);
    RegisterTime(L);
    RegisterInput(L);
    RegisterDebug(L);
    RegisterPlayerPrefs(L);
}

}  // namespace Lua::Api
