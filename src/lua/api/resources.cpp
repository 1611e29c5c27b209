// Script bindings of the resource manager (reached through Provider.IResMgr), the resource kit's loader,
// asset bundles, the engine's asset types and the object pools (SG.ResourceManager, SG.PoolInflationType).
#include "engine/Asset.h"
#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Transform.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/ListView.h"
#include "lua/binding/Object.h"
#include "resources/IResourcesManager.h"
#include "resources/ResourceManager.h"
#include "resources/kit/Loader.h"
#include "resources/kit/Resource.h"

namespace Lua::Api {
namespace {

using Engine::Asset;
using Engine::AssetBundle;
using Mgr = IResourcesManager;

// Pushes the name of the kind, not its number, so scripts compare strings.
int KindOf(lua_State* L) {
    Push(L, Engine::AssetKindName(Args(L).Self<Asset>().kind()));
    return 1;
}

// Called on a bundle, so the asset's name is argument 2. get() takes the plain pointer that
// PushObject expects out of the returned handle.
int LoadAsset(lua_State* L) {
    Args a(L);
    PushObject(L, a.Self<AssetBundle>().LoadAsset(a.String(2)).get());
    return 1;
}

int GetAllAssetNames(lua_State* L) {
    PushArray(L, Args(L).Self<AssetBundle>().GetAllAssetNames());
    return 1;
}

// unloadAllLoadedObjects defaults to false.
int Unload(lua_State* L) {
    // The bundle is argument 1, which puts the optional flag at 2.
    Args a(L);
    a.Self<AssetBundle>().Unload(a.Bool(2, false));
    return 0;
}

// Registered as a static function of IResourcesManager, so the string is argument 1 and no manager
// is needed.
int LoadLuaCode(lua_State* L) {
    auto bundle = IResourcesManager::LoadLuaCode(Args(L).String(1));
    // A null bundle becomes nil, which a script can test for. Otherwise ownership moves to the Lua
    // object, and the bundle lives no longer than that object unless something else takes it over.
    if (bundle)
        PushOwned(L, std::move(bundle));
    else
        lua_pushnil(L);
    return 1;
}

// A render texture made by a script lives as long as the script holds it.
int NewRenderTexture(lua_State* L) {
    Args a(L);
    int w = a.Int(1), h = a.Int(2);
    // Both limits are allowed: 1 and 16384 pass, 0 and 16385 do not. The test comes before the
    // texture is made, so a bad size allocates nothing.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384)
        throw ArgError(1, "render texture size out of range (1 to 16384)");
    auto texture = std::make_shared<Engine::RenderTexture>(w, h);
    PushObject(L, texture.get());
    // PushObject was given only a plain pointer. Storing the shared_ptr in the box on top of the
    // stack is what ties the texture's life to the script's object; without it the last reference
    // would end with this function.
    ToBox(L, -1)->owner = std::move(texture);
    return 1;
}

int SpriteTexture(lua_State* L) {
    PushObject(L, Args(L).Self<Engine::Sprite>().texture());
    return 1;
}

// The base Engine.Asset comes first, then the classes that extend it; RenderTexture extends
// Texture and so inherits width and height. It is also the only one with New. text and bytes are
// bound to the same method, so they give the same value. Material adds no members and is
// registered for its type.
void RegisterAssets(lua_State* L) {
    ClassBuilder(L, "Engine.Asset", "Engine.Object")
        .Type<Asset>()
        .Property("kind", KindOf)
        .Property("text", Bind<&Asset::text>)
        .Property("bytes", Bind<&Asset::text>);
    ClassBuilder(L, "Engine.Texture", "Engine.Asset")
        .Type<Engine::Texture>()
        .Property("width", Bind<&Engine::Texture::width>)
        .Property("height", Bind<&Engine::Texture::height>);
    ClassBuilder(L, "Engine.RenderTexture", "Engine.Texture")
        .Type<Engine::RenderTexture>()
        .New(NewRenderTexture);
    ClassBuilder(L, "Engine.Sprite", "Engine.Asset")
        .Type<Engine::Sprite>()
        .Property("texture", SpriteTexture);
    ClassBuilder(L, "Engine.AudioClip", "Engine.Asset")
        .Type<Engine::AudioClip>()
        .Property("length", Bind<&Engine::AudioClip::length>);
    ClassBuilder(L, "Engine.Material", "Engine.Asset").Type<Engine::Material>();

    // Named without a base class, so it does not inherit kind, text or the other members of
    // Engine.Asset.
    ClassBuilder(L, "Engine.AssetBundle")
        .Type<AssetBundle>()
        .Method("Contains", Bind<&AssetBundle::Contains>)
        .Method("GetAllAssetNames", GetAllAssetNames)
        .Method("LoadAsset", LoadAsset)
        .Method("Unload", Unload);
}

// Kit.Loader: LoadAsset(name), LoadSprite(name), AddLoad(name, function(ok, resource)), LoadAsync(),
// Recycle().
int LoaderLoadAsset(lua_State* L) {
    // Returns the asset itself, in contrast to AddLoad, whose callback receives a Kit.Resource.
    Args a(L);
    PushObject(L, a.Self<Kit::Loader>().LoadAsset(a.String(2)));
    return 1;
}

int LoaderLoadSprite(lua_State* L) {
    Args a(L);
    PushObject(L, a.Self<Kit::Loader>().LoadSprite(a.String(2)));
    return 1;
}

// Queues a name together with a Lua function; LoadAsync is a separate call that the script makes
// afterwards.
int LoaderAddLoad(lua_State* L) {
    Args a(L);
    Kit::Loader& loader = a.Self<Kit::Loader>();
    std::string name = a.String(2);
    // Wraps the Lua function at stack index 3 so that C++ can call it after this function has
    // returned and its stack is gone. The template arguments are the types pushed to the script:
    // the flag, then the resource.
    auto fn = DelegateFactory::Create<bool, std::shared_ptr<Kit::Resource>>(L, 3);
    // The loader passes the resource by reference. The script gets a shared copy instead, so it
    // may keep the object after the callback ends. A copy is passed when ok is false as well, so
    // scripts have to look at the flag and not test for nil.
    loader.AddLoad(name, [fn = std::move(fn)](bool ok, const Kit::Resource& r) {
        fn(ok, std::make_shared<Kit::Resource>(r));
    });
    return 0;
}

// Pushes the engine asset that the resource holds.
int ResourceAsset(lua_State* L) {
    PushObject(L, Args(L).Self<Kit::Resource>().asset());
    return 1;
}

// A Resource is read-only for scripts: name and asset have no setters. The same goes for a
// loader's recycled flag.
void RegisterKit(lua_State* L) {
    ClassBuilder(L, "Kit.Resource")
        .Type<Kit::Resource>()
        .Property("name", Bind<&Kit::Resource::name>)
        .Property("asset", ResourceAsset);
    ClassBuilder(L, "Kit.Loader")
        .Type<Kit::Loader>()
        .Method("LoadAsset", LoaderLoadAsset)
        .Method("LoadSprite", LoaderLoadSprite)
        .Method("AddLoad", LoaderAddLoad)
        .Method("LoadAsync", Bind<&Kit::Loader::LoadAsync>)
        .Method("Recycle", Bind<&Kit::Loader::Recycle>)
        .Property("recycled", Bind<&Kit::Loader::recycled>);
}

// The As* views take any value (argument 2, after the manager): nil for what is not of the kind.
template <auto View>
int AsView(lua_State* L) {
    // View is a template argument of type auto because each As function has its own return type.
    // Whatever ToEngineObject makes of the value is handed to it, and the result is pushed as an
    // object.
    PushObject(L, View(ToEngineObject(L, 2)));
    return 1;
}

// Shared by the sprite and texture loads. T fixes both the member's callback type and the type the
// delegate pushes to Lua, so the two cannot disagree.
template <class T,
          void (Mgr::*Load)(const Mgr::ClassName&, const std::string&, const std::function<void(T*)>&)>
int LoadSyncWithCallback(lua_State* L) {
    Args a(L);
    Mgr& m = a.Self<Mgr>();
    // The class name may be nil, but it keeps its place: the path is argument 3 and the callback
    // argument 4 in either case. The callback is read without a nil test here, unlike in
    // LoadTextureAsync.
    auto className = a.OptString(2);
    std::string path = a.String(3);
    (m.*Load)(className, path, DelegateFactory::Create<T*>(L, 4));
    return 0;
}

// The callback may be left out (nil): nobody to tell.
int LoadTextureAsync(lua_State* L) {
    Args a(L);
    Mgr& m = a.Self<Mgr>();
    auto className = a.OptString(2);
    std::string path = a.String(3);
    // Stays empty when the script passes no function, and the manager is then given an empty
    // std::function. Calling DelegateFactory::Create on a nil is avoided by the test below.
    std::function<void(Engine::Texture*)> cb;
    if (!a.IsNone(4)) cb = DelegateFactory::Create<Engine::Texture*>(L, 4);
    m.LoadTextureAsync(className, path, std::move(cb));
    return 0;
}

// There is no class name for materials, so the path is argument 2 and the callback argument 3. The
// callback is not optional here.
int LoadMaterialAsync(lua_State* L) {
    Args a(L);
    Mgr& m = a.Self<Mgr>();
    std::string path = a.String(2);
    m.LoadMaterialAsync(path, DelegateFactory::Create<Engine::Material*>(L, 3));
    return 0;
}

// Takes the path at 2 and the callback at 3, as the material load does, but the callback may be
// left out as in LoadTextureAsync.
int LoadAudioClipAsync(lua_State* L) {
    Args a(L);
    Mgr& m = a.Self<Mgr>();
    std::string path = a.String(2);
    std::function<void(Engine::AudioClip*)> cb;
    if (!a.IsNone(3)) cb = DelegateFactory::Create<Engine::AudioClip*>(L, 3);
    m.LoadAudioClipAsync(path, std::move(cb));
    return 0;
}

// Takes the class name, path and callback in the order of the synchronous sprite and texture
// loads; the callback receives a GameObject.
int InstantiateLoadAsync(lua_State* L) {
    Args a(L);
    Mgr& m = a.Self<Mgr>();
    auto className = a.OptString(2);
    std::string path = a.String(3);
    m.InstantiateLoadAsync(className, path, DelegateFactory::Create<Engine::GameObject*>(L, 4));
    return 0;
}

// Of the two strings only the first may be nil. The object may be of any engine type, and the
// manager's answer is returned to the script.
int SaveObj(lua_State* L) {
    Args a(L);
    Mgr& m = a.Self<Mgr>();
    Push(L, m.SaveObj(a.OptString(2), a.String(3), a.AnyObject(4, true)));
    return 1;
}

// SG.ResourceManager: the pools. An inflation type is a number of SG.PoolInflationType.
using Pools = SG::ResourceManager;

// The fallback comes from the caller because the two users differ: InitPool defaults to DOUBLE and
// InitPoolAsync to INCREMENT.
SG::PoolInflationType InflationType(const Args& a, int i, SG::PoolInflationType fallback) {
    if (a.IsNone(i)) return fallback;
    int n = a.Int(i);
    // Casting any integer to the enum would compile and give the pools a value that matches
    // neither enumerator, so other numbers are refused first. An enumerator added to the type has
    // to be added to this test as well as to RegisterPools.
    if (n != static_cast<int>(SG::PoolInflationType::INCREMENT) &&
        n != static_cast<int>(SG::PoolInflationType::DOUBLE))
        throw ArgError(i, "SG.PoolInflationType expected, got " + std::to_string(n));
    return static_cast<SG::PoolInflationType>(n);
}

// Pushes the address of the one instance, so scripts work on the same pools as the C++ code and
// not on a copy.
int PoolsInstance(lua_State* L) {
    PushPointer(L, &Pools::Instance());
    return 1;
}

// InitPool(name, size [, type = DOUBLE [, dontDestory = false]])
int InitPool(lua_State* L) {
    Args a(L);
    Pools& p = a.Self<Pools>();
    std::string name = a.String(2);
    int size = a.Int(3);
    SG::PoolInflationType type = InflationType(a, 4, SG::PoolInflationType::DOUBLE);
    // Pushes InitPool's own result, so the script learns the outcome at once; the async variant
    // returns nothing and reports through onFinish.
    Push(L, p.InitPool(name, size, type, a.Bool(5, false)));
    return 1;
}

// InitPoolAsync(name, size [, onFinish [, type = INCREMENT]])
int InitPoolAsync(lua_State* L) {
    Args a(L);
    Pools& p = a.Self<Pools>();
    std::string name = a.String(2);
    int size = a.Int(3);
    Pools::OnFinish onFinish;
    if (!a.IsNone(4)) onFinish = DelegateFactory::Create<>(L, 4);
    // The callback stands before the type here, so a script that wants a type but no callback
    // passes nil in between: InitPoolAsync("name", 5, nil, type).
    p.InitPoolAsync(name, size, std::move(onFinish), InflationType(a, 5, SG::PoolInflationType::INCREMENT));
    return 0;
}

// GetObjectFromPool(name [, autoActive = true [, autoCreate = 0]])
int GetObjectFromPool(lua_State* L) {
    Args a(L);
    Pools& p = a.Self<Pools>();
    std::string name = a.String(2);
    // Both trailing arguments fall back on their own, so GetObjectFromPool("name") asks for an
    // active object with autoCreate 0.
    PushObject(L, p.GetObjectFromPool(name, a.Bool(3, true), a.Int(4, 0)));
    return 1;
}

// GetObjectFromPoolAsync(name [, autoActive = true [, autoCreate = 0 [, onFinish]]])
int GetObjectFromPoolAsync(lua_State* L) {
    Args a(L);
    Pools& p = a.Self<Pools>();
    std::string name = a.String(2);
    bool autoActive = a.Bool(3, true);
    int autoCreate = a.Int(4, 0);
    // Left empty when argument 5 is missing. The defaults of the two arguments before it match
    // those of GetObjectFromPool, so keep them in step.
    Pools::OnObject onFinish;
    if (!a.IsNone(5)) onFinish = DelegateFactory::Create<Engine::GameObject*>(L, 5);
    p.GetObjectFromPoolAsync(name, autoActive, autoCreate, std::move(onFinish));
    return 0;
}

// Collect(gameObject) or Collect(transform); nil or a destroyed one is the argument-null error of its kind.
int Collect(lua_State* L) {
    Args a(L);
    Pools& p = a.Self<Pools>();
    // A nil argument gives a null pointer without asking ToEngineObject.
    Engine::Object* obj = a.IsNone(2) ? nullptr : ToEngineObject(L, 2);
    // dynamic_cast of a null pointer is null, so nil and destroyed objects skip this branch and
    // are sorted out below.
    if (auto* transform = dynamic_cast<Engine::Transform*>(obj)) {
        Push(L, p.Collect(transform));
        return 1;
    }
    // A destroyed object has no C++ pointer left to tell its type, so the kind name kept on the
    // Lua side decides. Without this step a destroyed transform would reach the GameObject
    // overload and be reported as the wrong kind.
    if (!obj && IsDestroyedObject(L, 2) && KindName(L, 2).find("Transform") != std::string::npos) {
        // The cast selects the Transform overload; a bare nullptr would fit both overloads.
        Push(L, p.Collect(static_cast<Engine::Transform*>(nullptr)));
        return 1;
    }
    auto* gameObject = dynamic_cast<Engine::GameObject*>(obj);
    // Refuses only a live object of another type, such as a sprite. With obj null the test is
    // false, and nil or a destroyed game object goes on to the GameObject overload as null.
    if (obj && !gameObject) throw ArgError(2, "GameObject or Transform expected, got " + KindName(L, 2));
    Push(L, p.Collect(gameObject));
    return 1;
}

void RegisterPools(lua_State* L) {
    // Uses the same two enumerators that InflationType checks against, so a number taken from this
    // table passes that check.
    RegisterEnum(L, "SG.PoolInflationType",
                 {{"INCREMENT", static_cast<int>(SG::PoolInflationType::INCREMENT)},
                  {"DOUBLE", static_cast<int>(SG::PoolInflationType::DOUBLE)}});
    // There is no New: scripts reach the pools through Instance. Method names are part of the
    // script interface, so InitIncreamentPool has to keep its spelling for scripts that call it.
    ClassBuilder(L, "SG.ResourceManager")
        .Type<Pools>()
        .StaticProperty("Instance", PoolsInstance)
        .Method("InitPool", InitPool)
        .Method("InitIncreamentPool", Bind<&Pools::InitIncreamentPool>)
        .Method("InitPoolAsync", InitPoolAsync)
        .Method("GetObjectFromPool", GetObjectFromPool)
        .Method("GetObjectFromPoolAsync", GetObjectFromPoolAsync)
        .Method("IsPoolExist", Bind<&Pools::IsPoolExist>)
        .Method("Collect", Collect)
        .Method("ClearPool", Bind<&Pools::ClearPool>);
}

}  // namespace

// Registers the assets, the kit and the pools through their helpers, and the manager's own class
// here.
void RegisterResources(lua_State* L) {
    RegisterAssets(L);
    RegisterKit(L);
    RegisterPools(L);
    // Loads that take a callback or an optional class name from hand-written functions sit beside
    // ones bound directly. LoadLuaCode is the only static entry and is called with a dot; the
    // others need the manager as argument 1, even the As views, which do not use it.
    ClassBuilder(L, "IResourcesManager", "Engine.Component")
        .Type<IResourcesManager>()
        .Static("LoadLuaCode", LoadLuaCode)
        .Method("AsSprite", AsView<&Mgr::AsSprite>)
        .Method("AsTexture", AsView<&Mgr::AsTexture>)
        .Method("AsGameObject", AsView<&Mgr::AsGameObject>)
        .Method("AsAudioClip", AsView<&Mgr::AsAudioClip>)
        .Method("LoadSpriteSync", LoadSyncWithCallback<Engine::Sprite, &Mgr::LoadSpriteSync>)
        .Method("LoadTextureSync", LoadSyncWithCallback<Engine::Texture, &Mgr::LoadTextureSync>)
        .Method("LoadTextureAsync", LoadTextureAsync)
        .Method("LoadMaterialSync", Bind<&Mgr::LoadMaterialSync>)
        .Method("LoadMaterialAsync", LoadMaterialAsync)
        .Method("LoadAudioClipSync", Bind<&Mgr::LoadAudioClipSync>)
        .Method("LoadAudioClipAsync", LoadAudioClipAsync)
        .Method("LoadPrefabSync", Bind<&Mgr::LoadPrefabSync>)
        .Method("InstantiateLoad", Bind<&Mgr::InstantiateLoad>)
        .Method("InstantiateLoadAsync", InstantiateLoadAsync)
        .Method("ReleaseUI", Bind<&Mgr::ReleaseUI>)
        .Method("ReleaseBattle", Bind<&Mgr::ReleaseBattle>)
        .Method("ReleaseAll", Bind<&Mgr::ReleaseAll>)
        .Method("ReleaseChangeScreen", Bind<&Mgr::ReleaseChangeScreen>)
        .Method("ReturnResLoader", Bind<&Mgr::ReturnResLoader>)
        .Method("SaveObj", SaveObj)
        .Method("RemoveObj", Bind<&Mgr::RemoveObj>)
        .Method("RemoveAllObj", Bind<&Mgr::RemoveAllObj>);
}

}  // namespace Lua::Api
