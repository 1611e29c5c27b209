// The Lua bootstrap: script manifest, one bundle per script, the Lua state's start and restarts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "lua/binding/LuaState.h"

class IMain;
class SwitchAccUIBehavior;

// All state is static: the entry component and the hot-update driver each construct one, and both
// constructions set the same fields.
class LuaComponent {
public:
    // Records the entry component (host of the tasks) and the hot-update screen "HotFixCanvas/HotFixUI".
    explicit LuaComponent(IMain& mainclass);

    // The start task: resource kit, manifest, then the VM start task on the entry component.
    Engine::Task LoadStart();
    // Fills _luaFiles once per process: P's manifest, else S's fetched with the web request.
    static void LoadLuaManifest();
    // Registers the bundle of every manifest key with the file loader (bundle mode).
    static void LoadLuaAssetBundles();
    // The VM start task: new state, bundles, start, bindings, delegates, wait globals, LuaCaller.Init,
    // then "_G.Start".
    static Engine::Task InitializeLua();
    // The restart task of an account switch: dispose after a second, then either hand over to a new
    // hot-update run (isHotfix) or rebuild the state on the restart screen `ui` and call "_G.Start".
    Engine::Task ReLuaVM(SwitchAccUIBehavior* ui, bool isHotfix);

    static constexpr const char* _luaManifest = "/AssetBundles/LuaManifest.txt";
    // The application data folder + "/LuaScripts": searched only outside bundle and editor mode.
    static std::string _luaPath();
    // The bundle file name of a manifest key: lower case, "." as "/", + ".lua.bytes" + ".ab".
    static std::string BundleFileName(const std::string& key);

    static const std::shared_ptr<Lua::LuaState>& luaState() { return _luaState; }
    static const std::vector<std::string>& luaFiles() { return _luaFiles; }
    static Engine::GameObject* hotFixUIObject() { return hotFixUI.get(); }
    // Forgets the manifest and the state (a new process, in tests).
    static void Reset();

private:
    // LuaCaller.Init; a failed "Init.lua" is logged with its traceback and gives false (the globals stay
    // unbound and "_G.Start" is never called).
    static bool InitCaller(const std::shared_ptr<Lua::LuaState>& state);

    static IMain* _main;
    static Engine::Ref<Engine::GameObject> hotFixUI;
    static std::shared_ptr<Lua::LuaState> _luaState;
    static std::vector<std::string> _luaFiles;
};
