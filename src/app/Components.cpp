// Every component type scene files may name, registered in one place; and the host's default paths.
#include "app/Components.h"

#include <filesystem>

#include "diagnostics/Console4Build.h"
#include "diagnostics/IDebugger.h"
#include "diagnostics/ShowFPS.h"
#include "diagnostics/demo.h"
#include "engine/Animation.h"
#include "engine/AudioSource.h"
#include "engine/ComponentRegistry.h"
#include "engine/MeshRenderer.h"
#include "engine/PolygonCollider2D.h"
#include "engine/ui/Widgets.h"
#include "hotupdate/HotFixUIBehavior.h"
#include "lua/EditorScripts.h"
#include "lua/binding/LuaLooper.h"
#include "resources/IResourcesManager.h"
#include "sdk/AndroidSDKController.h"
#include "sdk/IAPManager.h"
#include "sdk/IosSDKController.h"
#include "sdk/Xiao7Controller.h"
#include "services/AudioMgr.h"
#include "services/SoundButtonExtension.h"
#include "shell/LogManager.h"
#include "shell/SwitchAccUIBehavior.h"
#include "shell/entry/AccountSwitchManager.h"
#include "shell/entry/Main.h"
#include "ui/Components.h"

namespace App {

// Each type is registered under its C++ name without the namespace, so Engine::AudioSource becomes
// "AudioSource". Scene files refer to these strings, so renaming a class must leave its string
// alone unless the scene files change with it.
void RegisterAllComponents() {
    using Engine::ComponentRegistry;
    Engine::UI::RegisterWidgetComponents();
    ComponentRegistry::Register<LogManager>("LogManager");
    ComponentRegistry::Register<SwitchAccUIBehavior>("SwitchAccUIBehavior");
    ComponentRegistry::Register<Main>("Main");
    ComponentRegistry::Register<MonoStub>("MonoStub");
    ComponentRegistry::Register<AccountSwitchManager>("AccountSwitchManager");
    ComponentRegistry::Register<HotFixUIBehavior>("HotFixUIBehavior");
    ComponentRegistry::Register<IResourcesManager>("IResourcesManager");
    ComponentRegistry::Register<Lua::LuaLooper>("LuaLooper");
    ComponentRegistry::Register<Engine::AudioSource>("AudioSource");
    ComponentRegistry::Register<Engine::Animation>("Animation");
    ComponentRegistry::Register<Engine::MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Engine::PolygonCollider2D>("PolygonCollider2D");
    ComponentRegistry::Register<AudioMgr>("AudioMgr");
    ComponentRegistry::Register<SoundButtonExtension>("SoundButtonExtension");
    ComponentRegistry::Register<Xiao7Controller>("Xiao7Controller");
    ComponentRegistry::Register<IosSDKController>("IosSDKController");
    ComponentRegistry::Register<AndroidSDKController>("AndroidSDKController");
    ComponentRegistry::Register<IAPManager>("IAPManager");
    // This is a different set from the Engine::UI widgets above: the using declaration brings in
    // ComponentRegistry only, so UI here does not mean Engine::UI.
    UI::RegisterComponents();
    ComponentRegistry::Register<Console4Build>("Console4Build");
    ComponentRegistry::Register<IDebugger>("IDebugger");
    ComponentRegistry::Register<ShowFPS>("ShowFPS");
    ComponentRegistry::Register<demo>("demo");
}

// Works in one direction: with editor false it does nothing, ignoring scriptsDir and leaving any
// mode enabled earlier as it was.
void ConfigureEditorScripts(bool editor, const std::string& scriptsDir) {
    // Editor mode reads a plain folder of scripts; a device reads the script bundles.
    if (editor) Lua::EnableEditorScripts(scriptsDir);
}

// Tries the path against the working directory first, then falls back to the source tree fixed at
// build time by VANTRA_SOURCE_DIR.
std::string DefaultPath(const std::string& relative) {
    namespace fs = std::filesystem;
    // A match is returned unchanged, still relative, so it stays right only while the working
    // directory does.
    if (fs::exists(relative)) return relative;
    // The result is not checked, so a file missing from both places shows up when the caller opens
    // it. An absolute path that does not exist comes back as it was, because joining with an
    // absolute right side drops the left.
    return (fs::path(VANTRA_SOURCE_DIR) / relative).string();
}

}  // namespace App
