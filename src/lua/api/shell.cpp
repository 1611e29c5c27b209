// Script bindings of the shell base: Provider (the service locator) and ILog (the discarding log facade).
#include <memory>

#include "engine/GameObject.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "resources/IResourcesManager.h"
#include "shell/IMain.h"
#include "shell/Provider.h"

namespace Lua::Api {
namespace {

using Engine::GameObject;

// Static-only classes still list New(); it makes an object with nothing on it.
struct ProviderObject {};
struct ILogObject {};

int Provide(lua_State* L) {
    Args a(L);
    auto* main = a.Object<Engine::Component>(4, true);
    auto* mainEntry = dynamic_cast<IMain*>(main);
    if (main && !mainEntry) throw ArgError(4, "the entry component expected, got " + KindName(L, 4));
    Provider::Provide(a.Object<GameObject>(1, true), a.Object<GameObject>(2, true), a.Object<GameObject>(3, true),
                      mainEntry, a.Object<IResourcesManager>(5, true));
    return 0;
}

template <const std::string& (*Getter)()>
int StringGetter(lua_State* L) {
    Push(L, Getter());
    return 1;
}

void RegisterProvider(lua_State* L) {
    ClassBuilder(L, "Provider")
        .Type<ProviderObject>()
        .New([](lua_State* L) { PushOwned(L, std::make_unique<ProviderObject>()); return 1; })
        .Static("Provide", Provide)
        .StaticProperty("CoroutineStarter", [](lua_State* L) { PushObject(L, Provider::CoroutineStarter()); return 1; })
        .StaticProperty("IResMgr", [](lua_State* L) { PushObject(L, Provider::IResMgr()); return 1; })
        .StaticProperty("ScriptRoot", [](lua_State* L) { PushObject(L, Provider::ScriptRoot()); return 1; })
        .StaticProperty("SDKControl", [](lua_State* L) { PushObject(L, Provider::SDKControl()); return 1; })
        .StaticProperty("IResObj", [](lua_State* L) { PushObject(L, Provider::IResObj()); return 1; })
        .StaticProperty("Platform", [](lua_State* L) { Push(L, Provider::Platform()); return 1; })
        .StaticProperty("Channel", StringGetter<Provider::Channel>,
                        [](lua_State* L) { Provider::SetChannel(Args(L).String(1)); return 0; })
        .StaticProperty("SubChannel", StringGetter<Provider::SubChannel>)
        .StaticProperty("Platform_channel", StringGetter<Provider::Platform_channel>)
        .StaticProperty("AppId", StringGetter<Provider::AppId>)
        .StaticProperty("BundleId", StringGetter<Provider::BundleId>)
        .StaticProperty("TapDBAppId", StringGetter<Provider::TapDBAppId>)
        .StaticProperty("GameVersion", StringGetter<Provider::GameVersion>)
        .StaticProperty("GameResVersion", StringGetter<Provider::GameResVersion>)
        .StaticProperty("IP", StringGetter<Provider::IP>)
        .StaticProperty("GetServerIP", StringGetter<Provider::GetServerIP>)
        .StaticProperty("GetServerType", [](lua_State* L) { Push(L, Provider::GetServerType()); return 1; })
        .StaticProperty("IsWhiteList", [](lua_State* L) { Push(L, Provider::IsWhiteList()); return 1; })
        .StaticProperty("IsEditor", [](lua_State* L) { Push(L, Provider::IsEditor()); return 1; })
        .StaticProperty("IsOpenHotFix", [](lua_State* L) { Push(L, Provider::IsOpenHotFix()); return 1; });
}

// The facade discards every line, from scripts as from the shell.
int Discard(lua_State*) { return 0; }

void RegisterILog(lua_State* L) {
    ClassBuilder(L, "ILog")
        .Type<ILogObject>()
        .New([](lua_State* L) { PushOwned(L, std::make_unique<ILogObject>()); return 1; })
        .Static("Log", Discard)
        .Static("Warning", Discard)
        .Static("Error", Discard);
}

}  // namespace

void RegisterShell(lua_State* L) {
    RegisterProvider(L);
    RegisterILog(L);
}

}  // namespace Lua::Api
