// The service locator: scene roots, the resource manager, the task host, and read-only settings.
#pragma once

#include <string>

#include "engine/Ref.h"

namespace Engine {
// Gives shell code one static place to fetch shared objects and build settings from. The entry
// component and resource manager appear only as forward-declared types, so including this header
// doesn't pull in their definitions. Provide has to run before the object getters return anything
// but null, while the settings getters work without it.
class Component;
class GameObject;
}  // namespace Engine
class IMain;
class IResourcesManager;

class Provider {
public:
    // The first three parameters have the same type, so swapped arguments compile unnoticed.
    static void Provide(Engine::GameObject* scriptRoot, Engine::GameObject* SDKControl,
                        Engine::GameObject* iResMgr, IMain* main_cs, IResourcesManager* iResMgr_cs);
    // Empties the registry (a new scene in tests).
    static void Clear();

    static Engine::Component* CoroutineStarter();
    static IMain* MainEntry();
    static IResourcesManager* IResMgr();
    static Engine::GameObject* ScriptRoot();
    static Engine::GameObject* SDKControl();
    static Engine::GameObject* IResObj();

    // Returned by value because the text is made per call; the string getters below refer to
    // stored settings.
    static std::string Platform();
    static const std::string& Channel();
    static void SetChannel(std::string channel);
    static const std::string& SubChannel();
    static const std::string& Platform_channel();
    static const std::string& AppId();
    static const std::string& BundleId();
    static const std::string& TapDBAppId();
    static const std::string& GameVersion();
    static const std::string& GameResVersion();
    static const std::string& IP();
    static int GetServerType();
    static const std::string& GetServerIP();
    static bool IsWhiteList();
    static bool IsEditor();
    static bool IsOpenHotFix();
};
