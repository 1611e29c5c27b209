// Registry fields and forwarding properties; every property reads the current value.
#include "shell/Provider.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "shell/BuildSettings.h"
#include "shell/IMain.h"

namespace {
// Holds the process-wide registry that lets shell code reach the scene roots, the resource manager
// and the entry component without depending on who created them. Provide replaces all the entries
// together and Clear empties them through the same path. The settings accessors keep no copy: they
// forward to BuildSettings on each call, so a changed setting shows at the next read.
Engine::Ref<Engine::GameObject> _scriptRoot;
Engine::Ref<Engine::GameObject> _sdkControl;
Engine::Ref<Engine::GameObject> _iResMgr;
IMain* _main_cs = nullptr;
// Kept beside _main_cs because that is a plain pointer, which can't tell whether its object still
// exists; this ref answers for both.
Engine::Ref<Engine::Component> _main_component;
IResourcesManager* _iResMgr_cs = nullptr;
}  // namespace

void Provider::Provide(Engine::GameObject* scriptRoot, Engine::GameObject* SDKControl,
                       Engine::GameObject* iResMgr, IMain* main_cs, IResourcesManager* iResMgr_cs) {
    _scriptRoot = scriptRoot;
    _sdkControl = SDKControl;
    _iResMgr = iResMgr;
    _main_cs = main_cs;
    // AsComponent is a virtual call, so a null entry, as Clear passes, has to be caught before it.
    _main_component = main_cs ? &main_cs->AsComponent() : nullptr;
    _iResMgr_cs = iResMgr_cs;
}

void Provider::Clear() {
    Provide(nullptr, nullptr, nullptr, nullptr, nullptr);
}

Engine::Component* Provider::CoroutineStarter() {
    return _main_component.get();
}
IMain* Provider::MainEntry() {
    // The interface pointer is handed out only while the component ref holds, so callers must be
    // ready for null.
    return _main_component ? _main_cs : nullptr;
}
IResourcesManager* Provider::IResMgr() {
    // Returned as registered with no liveness check, so the manager has to outlive its
    // registration.
    return _iResMgr_cs;
}
Engine::GameObject* Provider::ScriptRoot() {
    return _scriptRoot.get();
}
Engine::GameObject* Provider::SDKControl() {
    return _sdkControl.get();
}
Engine::GameObject* Provider::IResObj() {
    return _iResMgr.get();
}

std::string Provider::Platform() {
    using Engine::RuntimePlatform;
    // The player and the editor on Windows share one name. There is no default label, so a
    // platform without a case leaves the switch and gets the "Android" below.
    switch (Engine::Application::platform()) {
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "iOS";
        case RuntimePlatform::WindowsPlayer:
        case RuntimePlatform::WindowsEditor:
            return "Windows";
        case RuntimePlatform::OSXPlayer:
            return "OSX";
        case RuntimePlatform::LinuxPlayer:
            return "Linux";
        case RuntimePlatform::WebGLPlayer:
            return "WebGL";
    }
    return "Android";
}

const std::string& Provider::Channel() {
    return BuildSettings::Channel();
}
// Channel() shows the new value at once, but paths GlobalDefine has already derived keep the old
// channel until its Reset().
void Provider::SetChannel(std::string channel) {
    BuildSettings::SetChannel(std::move(channel));
}
const std::string& Provider::SubChannel() {
    return BuildSettings::SubChannel();
}
const std::string& Provider::Platform_channel() {
    return BuildSettings::Platform_channel();
}
const std::string& Provider::AppId() {
    return BuildSettings::AppId();
}
const std::string& Provider::BundleId() {
    return BuildSettings::BundleId();
}
const std::string& Provider::TapDBAppId() {
    return BuildSettings::TapDBAppId();
}
const std::string& Provider::GameVersion() {
    return BuildSettings::GameVersion();
}
const std::string& Provider::GameResVersion() {
    return BuildSettings::GameResVersion();
}
const std::string& Provider::IP() {
    return BuildSettings::GetMineIP();
}
int Provider::GetServerType() {
    return BuildSettings::GetServerType();
}
const std::string& Provider::GetServerIP() {
    return BuildSettings::GetServerIP();
}
bool Provider::IsEditor() {
    return BuildSettings::GetIsEditor();
}
bool Provider::IsOpenHotFix() {
    return BuildSettings::GetIsOpenHotFix();
}

// Tests containment, not equality: the IP text may hold more than the address. While the IP is
// still empty, a set address gives false.
bool Provider::IsWhiteList() {
    const std::string& address = BuildSettings::WhiteListAddress();
    // An unset address would be a substring of every text; it matches nothing instead.
    return !address.empty() && IP().find(address) != std::string::npos;
}
