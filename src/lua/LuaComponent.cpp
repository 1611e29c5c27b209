// The start and VM start tasks, each step one frame, with their progress messages.
#include "lua/LuaComponent.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/Debug.h"
#include "engine/FileElseFetch.h"
#include "engine/Message.h"
#include "engine/SceneLoadContext.h"
#include "engine/WebRequest.h"
#include "lua/EditorScripts.h"
#include "lua/LuaCaller.h"
#include "lua/ScriptBundles.h"
#include "lua/binding/Coroutines.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/FileLoader.h"
#include "lua/binding/Registrars.h"
#include "resources/IResourcesManager.h"
#include "resources/kit/Catalog.h"
#include "shell/GlobalDefine.h"
#include "shell/IMain.h"

// Brings up the Lua side of the game over several frames while reporting progress to the hot-fix
// screen. The constructor stores the main object and finds that screen, then LoadStart readies the
// resources, reads the script list and starts InitializeLua as a separate coroutine. That one
// registers the bundles, starts and binds the state, runs the entry script and finally calls the
// game's Start. All of this state is static, so it is shared by all instances and lasts until
// Reset.
IMain* LuaComponent::_main = nullptr;
Engine::Ref<Engine::GameObject> LuaComponent::hotFixUI;
std::shared_ptr<Lua::LuaState> LuaComponent::_luaState;
std::vector<std::string> LuaComponent::_luaFiles;

namespace {

using Engine::SendMessageOptions;

void Send(const std::string& operation, const Engine::MessageArg& arg,
          SendMessageOptions options = SendMessageOptions::RequireReceiver) {
    Engine::SendMessage(LuaComponent::hotFixUIObject(), operation, arg, options);
}

void Progress(double fraction) {
    Send("SetProgressPrecent", fraction);
}

// Each line break character ends a part, so "a\r\nb" gives "a", "" and "b", and an empty text
// gives one empty part. Users of the result have to skip empty parts.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '\r' || c == '\n')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

LuaComponent::LuaComponent(IMain& mainclass) {
    _main = &mainclass;
    hotFixUI = Engine::FindByPath("HotFixCanvas/HotFixUI");
}

std::string LuaComponent::_luaPath() {
    return Engine::Application::dataPath() + "/LuaScripts";
}

// Turns a module key into its bundle's file name: "ui.Login" becomes "ui/login.lua.bytes" followed
// by the bundle suffix.
std::string LuaComponent::BundleFileName(const std::string& key) {
    std::string name = key;
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '.') c = '/';
    }
    return name + ".lua.bytes" + GlobalDefine::ABSuffix();
}

bool LuaComponent::InitCaller(const std::shared_ptr<Lua::LuaState>& state) {
    try {
        LuaCaller::Instance().Init(state);
        return true;
    } catch (const Lua::LuaException& e) {
        // Only Lua errors are turned into false; other exceptions pass through to the caller.
        Lua::ReportError(e);
        return false;
    }
}

void LuaComponent::Reset() {
    // Disposed explicitly because LuaCaller shares ownership, so dropping this pointer alone would
    // not end the state. InitializeLua uses the state and the main object again after each wait,
    // so Reset must not come in between.
    if (_luaState) _luaState->Dispose();
    _luaState.reset();
    _luaFiles.clear();
    _main = nullptr;
    hotFixUI = nullptr;
}

Engine::Task LuaComponent::LoadStart() {
    Engine::Debug::Log("LuaComponent ...... LoadStart()...........");
    Send("UpdateLabelProgress", std::string("游戏启动"));
    Send("SetProgressMax", 1);
    Send("SetProgressPrecent", 0.0, SendMessageOptions::DontRequireReceiver);
    // The resource kit reads its table; without the manager's object in the scene the kit is still readied.
    if (IResourcesManager* resMgr = IResourcesManager::Instance())
        resMgr->InitResMgr();
    else
        Kit::Catalog::Instance().Init();
    Progress(0.1);
    co_await Engine::NextFrame{};

    LoadLuaManifest();
    Progress(0.2);
    co_await Engine::NextFrame{};

    // Runs on the main object's component, and LoadStart ends without waiting for it.
    _main->AsComponent().StartCoroutine(InitializeLua());
}

void LuaComponent::LoadLuaManifest() {
    // A list already read is kept until Reset clears it.
    if (!_luaFiles.empty()) return;
    if (Lua::EditorScriptsEnabled()) return;  // the scripts are plain files: no manifest
    std::optional<std::string> text =
        Engine::ReadFileElseFetch(Engine::Application::persistentDataPath() + _luaManifest,
                                  Engine::Application::streamingAssetsPath() + _luaManifest);
    _luaFiles = SplitLines(text.value_or(""));
}

void LuaComponent::LoadLuaAssetBundles() {
    auto& loader = Lua::LuaFileUtils::Instance();
    if (Lua::EditorScriptsEnabled()) return;
    // Set only after the editor check, so editor mode leaves the loader's mode alone.
    loader.SetBundleMode(true);
    for (const std::string& key : _luaFiles) {
        if (key.empty()) continue;
        std::string name = BundleFileName(key);
        // The loader gets the key as the manifest spells it; only the file name is lower-cased. A
        // bundle that fails is logged and the rest still load.
        if (!loader.AddSearchBundle(key, Lua::OpenScriptBundle(IResourcesManager::LoadLuaCode(name))))
            Engine::Debug::Log(name + "：加载错误");
    }
}

Engine::Task LuaComponent::InitializeLua() {
    _luaState = std::make_shared<Lua::LuaState>();
    if (!_luaPath().empty()) _luaState->AddSearchPath(_luaPath());
    // The bundles have to be registered before InitCaller, which runs "Init.lua" through the
    // loader.
    LoadLuaAssetBundles();
    Progress(0.8);
    co_await Engine::NextFrame{};

    _luaState->Start();
    co_await Engine::NextFrame{};

    Lua::Bindings::BindAll(_luaState->L());
    co_await Engine::NextFrame{};

    Lua::DelegateFactory::Init(_luaState->L());
    co_await Engine::NextFrame{};

    Lua::RegisterCoroutines(_luaState->L(), _main->AsComponent());
    co_await Engine::NextFrame{};

    // When the entry script fails, progress stays at 0.8 and the game's Start is not called.
    if (!InitCaller(_luaState)) co_return;
    Progress(1.0);
    co_await Engine::NextFrame{};

    LuaCaller::Instance().CallGameStart();
}
