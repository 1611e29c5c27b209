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
// Kept apart from ProviderObject so that each of the two script classes is tied to a C++ type of
// its own.
struct ILogObject {};

// A static function, so slot 1 already holds the first real argument and there is no Self.
int Provide(lua_State* L) {
    Args a(L);
    // Read as a component first, then cast across to IMain. The cast gives null both for nil and
    // for a component that doesn't implement IMain.
    auto* main = a.Object<Engine::Component>(4, true);
    auto* mainEntry = dynamic_cast<IMain*>(main);
    // Tells those two cases apart: nil leaves main null and goes through, while a component
    // without IMain is refused here instead of being passed on as if no entry had been given.
    if (main && !mainEntry) throw ArgError(4, "the entry component expected, got " + KindName(L, 4));
    // The flag true lets nil through as a null pointer, so a script may leave out what it doesn't
    // have.
    Provider::Provide(a.Object<GameObject>(1, true), a.Object<GameObject>(2, true),
                      a.Object<GameObject>(3, true), mainEntry, a.Object<IResourcesManager>(5, true));
    return 0;
}

// The script owns the empty object; the static members never look at it.
int NewProvider(lua_State* L) {
    PushOwned(L, std::make_unique<ProviderObject>());
    return 1;
}

void RegisterProvider(lua_State* L) {
    // Channel is the one entry with a setter. GetServerIP and GetServerType are properties in
    // spite of their names: scripts read Provider.GetServerIP without parentheses, and adding them
    // would try to call the value.
    ClassBuilder(L, "Provider")
        .Type<ProviderObject>()
        .New(NewProvider)
        .Static("Provide", Provide)
        .StaticProperty("CoroutineStarter", Bind<&Provider::CoroutineStarter>)
        .StaticProperty("IResMgr", Bind<&Provider::IResMgr>)
        .StaticProperty("ScriptRoot", Bind<&Provider::ScriptRoot>)
        .StaticProperty("SDKControl", Bind<&Provider::SDKControl>)
        .StaticProperty("IResObj", Bind<&Provider::IResObj>)
        .StaticProperty("Platform", Bind<&Provider::Platform>)
        .StaticProperty("Channel", Bind<&Provider::Channel>, Bind<&Provider::SetChannel>)
        .StaticProperty("SubChannel", Bind<&Provider::SubChannel>)
        .StaticProperty("Platform_channel", Bind<&Provider::Platform_channel>)
        .StaticProperty("AppId", Bind<&Provider::AppId>)
        .StaticProperty("BundleId", Bind<&Provider::BundleId>)
        .StaticProperty("TapDBAppId", Bind<&Provider::TapDBAppId>)
        .StaticProperty("GameVersion", Bind<&Provider::GameVersion>)
        .StaticProperty("GameResVersion", Bind<&Provider::GameResVersion>)
        .StaticProperty("IP", Bind<&Provider::IP>)
        .StaticProperty("GetServerIP", Bind<&Provider::GetServerIP>)
        .StaticProperty("GetServerType", Bind<&Provider::GetServerType>)
        .StaticProperty("IsWhiteList", Bind<&Provider::IsWhiteList>)
        .StaticProperty("IsEditor", Bind<&Provider::IsEditor>)
        .StaticProperty("IsOpenHotFix", Bind<&Provider::IsOpenHotFix>);
}

// The facade discards every line, from scripts as from the shell.
int Discard(lua_State*) {
    // Returns no values and leaves the arguments unread, so any number and type of them is
    // accepted.
    return 0;
}

int NewILog(lua_State* L) {
    PushOwned(L, std::make_unique<ILogObject>());
    return 1;
}

void RegisterILog(lua_State* L) {
    ClassBuilder(L, "ILog")
        .Type<ILogObject>()
        .New(NewILog)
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
