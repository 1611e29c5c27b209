// The resource manager's creation, its loads per owner class and the script-bundle loading of the bootstrap.
#include "resources/IResourcesManager.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/FileElseFetch.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Material.h"
#include "engine/ObjectTemplate.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "resources/kit/Catalog.h"
#include "resources/kit/Loader.h"
#include "shell/BuildSettings.h"
#include "shell/Provider.h"

// Loads assets through one loader per owner class and remembers the instances made for that class,
// so both can be released together. A load turns the class name into a key, finds or allocates the
// loader under it and asks for the asset by its bare name. Instantiating adds the new object to a
// registry under the same key. The release methods choose keys and pass them to ReleaseClass,
// except the restart, which recycles the whole loader table at once. Materials and audio clips use
// two shared loaders outside that table.
IResourcesManager* IResourcesManager::_instance = nullptr;
std::string IResourcesManager::_persPath;
std::string IResourcesManager::_streamPath;

namespace {

// The function-local static is built on first use, so a callback can be installed even during
// static initialisation. Returning a reference lets SetClearPools and ClearPools work on the same
// object.
std::function<void()>& PoolClearer() {
    static std::function<void()> clear;
    return clear;
}

// A null template throws here, so a failed synchronous prefab load surfaces as
// std::invalid_argument in InstantiateLoad.
Engine::GameObject* NewInstance(Engine::GameObject* objectTemplate) {
    if (!objectTemplate) throw std::invalid_argument("The Object you want to instantiate is null.");
    return &Engine::Instantiate(*objectTemplate);
}

// The inert object tree of a template asset (built on first use), or null.
Engine::GameObject* TemplateObject(Engine::Object* asset) {
    auto* objectTemplate = dynamic_cast<Engine::ObjectTemplate*>(asset);
    return objectTemplate ? objectTemplate->object() : nullptr;
}

}  // namespace

// The end iterator in _lastLoader means that no loader is remembered yet. Names in cantDelete must
// be lower case, because IsKeyIn lowers only the key it compares with them.
IResourcesManager::IResourcesManager()
    : cantDelete{"mainuibehavior", "uirootbehavior", "uilayoutbehavior", "heroteamuibehavior",
                 "chatuibehavior"},
      _lastLoader(_resLoaders.end()) {
    _instance = this;
    ComputePaths();
    Kit::Catalog::Instance().SetTaskHost(this);
}

IResourcesManager::~IResourcesManager() {
    // Cleared only if it still points here, since a manager constructed later would have replaced
    // it.
    if (_instance == this) _instance = nullptr;
    Kit::Catalog::Instance().FinishReads();
}

void IResourcesManager::ComputePaths() {
    // The tail ends in a slash because LoadLuaCode appends the bundle name directly.
    const std::string tail = "/AssetBundles/" + Provider::Platform() + "/lua/";
    _streamPath = Engine::Application::streamingAssetsPath() + tail;
    _persPath = Engine::Application::persistentDataPath() + tail;
}

void IResourcesManager::InitResMgr() {
    Kit::Catalog::Instance().Init();
}

std::unique_ptr<Engine::AssetBundle> IResourcesManager::LoadLuaCode(const std::string& name) {
    if (!_instance) ComputePaths();  // no component yet: the folders as they are now
    // A read that yields nothing becomes an empty string, which still goes on to LoadFromMemory.
    std::string bytes = Engine::ReadFileElseFetch(_persPath + name, _streamPath + name).value_or("");
    const unsigned char key = BuildSettings::ScriptXorKey();
    // XOR is its own inverse, so the same loop would encode or decode. The casts keep the
    // arithmetic on unsigned bytes where char is signed.
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    return Engine::AssetBundle::LoadFromMemory(std::move(bytes));
}

// Allocated on first call and held for the rest of the program. It is not in _resLoaders, so
// releasing a class, or all classes, does not recycle it.
Kit::Loader& IResourcesManager::material_ResLoader() {
    static std::shared_ptr<Kit::Loader> loader = Kit::Catalog::Instance().AllocLoader();
    return *loader;
}

Kit::Loader& IResourcesManager::clip_ResLoader() {
    static std::shared_ptr<Kit::Loader> loader = Kit::Catalog::Instance().AllocLoader();
    return *loader;
}

// Null and empty names share the key "other", so loads without an owner are released together
// under that key.
std::string IResourcesManager::Key(const ClassName& className) {
    return (!className || className->empty()) ? std::string("other") : *className;
}

// "ui/icons/coin" gives "coin"; a path without a slash is returned whole, and one ending in a
// slash gives an empty name.
std::string IResourcesManager::AssetName(const std::string& filePath) {
    size_t slash = filePath.rfind('/');
    return slash == std::string::npos ? filePath : filePath.substr(slash + 1);
}

// The same cut as AssetName without a copy. The view points into filePath, so it must not outlive
// that string; the asynchronous loads pass an owned AssetName instead.
std::string_view IResourcesManager::NameIn(const std::string& filePath) {
    size_t slash = filePath.rfind('/');
    return slash == std::string::npos ? std::string_view(filePath)
                                      : std::string_view(filePath).substr(slash + 1);
}

Kit::Loader& IResourcesManager::LoaderFor(const ClassName& className) {
    static const std::string other = "other";
    const std::string& key = className && !className->empty() ? *className : other;
    // Scripts load many assets for one class in a row: the last class's entry first.
    if (_lastLoader != _resLoaders.end() && _lastLoader->first == key && _lastLoader->second &&
        !_lastLoader->second->recycled())
        return *_lastLoader->second;
    // This call creates the entry or replaces a recycled loader, so the find below cannot miss and
    // its loader is not null.
    ReturnResLoader(className);
    _lastLoader = _resLoaders.find(key);
    return *_lastLoader->second;
}

std::shared_ptr<Kit::Loader> IResourcesManager::ReturnResLoader(const ClassName& className) {
    // The reference is to the table's own slot, so assigning a new loader updates the table. The
    // caller gets a shared copy that keeps the loader alive even if the class is released
    // meanwhile.
    std::shared_ptr<Kit::Loader>& loader = _resLoaders[Key(className)];
    if (!loader || loader->recycled()) loader = Kit::Catalog::Instance().AllocLoader();
    return loader;
}

void IResourcesManager::LoadSpriteSync(const ClassName& className, const std::string& filePath,
                                       const std::function<void(Engine::Sprite*)>& callback) {
    Engine::Sprite* sprite = LoaderFor(className).LoadSprite(NameIn(filePath));
    // The callback runs before this method returns and receives whatever the load returned.
    if (callback) callback(sprite);
}

void IResourcesManager::LoadTextureSync(const ClassName& className, const std::string& filePath,
                                        const std::function<void(Engine::Texture*)>& callback) {
    Engine::Texture* texture = LoaderFor(className).LoadTexture(NameIn(filePath));
    if (callback) callback(texture);
}

void IResourcesManager::LoadTextureAsync(const ClassName& className, const std::string& filePath,
                                         std::function<void(Engine::Texture*)> callback) {
    std::shared_ptr<Kit::Loader> loader = ReturnResLoader(className);
    loader->AddLoad(
        AssetName(filePath),
        [callback = std::move(callback)](bool ok, const Kit::Resource& r) {
            // A failed load is only logged; the callback is not invoked, so a caller waiting for
            // it gets no signal.
            if (!ok) {
                Engine::Debug::LogError("-----------> Error Load Texture: " + r.name());
                return;
            }
            // The cast gives null if the asset is not a texture, so the callback can see null even
            // after a successful load.
            if (callback) callback(AsTexture(r.asset()));
        },
        Engine::AssetKind::Texture);
    loader->LoadAsync();
}

Engine::Material* IResourcesManager::LoadMaterialSync(const std::string& filePath) {
    return dynamic_cast<Engine::Material*>(
        material_ResLoader().LoadAsset(NameIn(filePath), Engine::AssetKind::Material));
}

void IResourcesManager::LoadMaterialAsync(const std::string& filePath,
                                          std::function<void(Engine::Material*)> callback) {
    // No asset kind is passed here, unlike in the synchronous load. The cast in the callback does
    // the type check, and an asset of another type arrives as null.
    material_ResLoader().AddLoad(
        AssetName(filePath), [callback = std::move(callback)](bool ok, const Kit::Resource& r) {
            if (!ok) {
                Engine::Debug::LogError("-----------> Error Load Material: " + r.name());
                return;
            }
            if (callback) callback(dynamic_cast<Engine::Material*>(r.asset()));
        });
    material_ResLoader().LoadAsync();
}

Engine::AudioClip* IResourcesManager::LoadAudioClipSync(const std::string& filePath) {
    return AsAudioClip(clip_ResLoader().LoadAsset(NameIn(filePath), Engine::AssetKind::AudioClip));
}

void IResourcesManager::LoadAudioClipAsync(const std::string& filePath,
                                           std::function<void(Engine::AudioClip*)> callback) {
    clip_ResLoader().AddLoad(
        AssetName(filePath), [callback = std::move(callback)](bool ok, const Kit::Resource& r) {
            if (!ok) {
                Engine::Debug::LogError("-----------> Error Load AudioClip: " + r.name());
                return;
            }
            if (callback) callback(AsAudioClip(r.asset()));
        });
    clip_ResLoader().LoadAsync();
}

// Returns the template's own object, not a copy. Callers that need an instance of their own use
// InstantiateLoad, which also registers it for release.
Engine::GameObject* IResourcesManager::LoadPrefabSync(const ClassName& className,
                                                      const std::string& filePath) {
    return TemplateObject(
        LoaderFor(className).LoadAsset(NameIn(filePath), Engine::AssetKind::ObjectTemplate));
}

void IResourcesManager::LoadPrefabAsync(const ClassName& className, const std::string& filePath,
                                        std::function<void(Engine::GameObject*)> callback,
                                        std::function<void()> onFailure) {
    std::shared_ptr<Kit::Loader> loader = ReturnResLoader(className);
    loader->AddLoad(
        AssetName(filePath),
        [callback = std::move(callback), onFailure = std::move(onFailure)](bool ok, const Kit::Resource& r) {
            // A failed load and an asset that is not a usable template end the same way: a log
            // line and onFailure. The success callback therefore never receives null.
            Engine::GameObject* objectTemplate = ok ? TemplateObject(r.asset()) : nullptr;
            if (!objectTemplate) {
                Engine::Debug::LogError("-----------> Error Load GameObject: " + r.name());
                if (onFailure) onFailure();
                return;
            }
            if (callback) callback(objectTemplate);
        },
        Engine::AssetKind::ObjectTemplate);
    loader->LoadAsync();
}

Engine::GameObject* IResourcesManager::InstantiateLoad(const ClassName& className,
                                                       const std::string& filePath) {
    Engine::GameObject* instance = NewInstance(LoadPrefabSync(className, filePath));
    // Under the loader's key: under "" or null the instances would never be released with the class.
    SaveObj(Key(className), "", instance);
    return instance;
}

void IResourcesManager::InstantiateLoadAsync(const ClassName& className, const std::string& filePath,
                                             std::function<void(Engine::GameObject*)> callback) {
    // The key is normalised once and captured by value, so the load and the later registration
    // agree even though the caller's strings may be gone by then.
    const std::string key = Key(className);
    Engine::Ref<IResourcesManager> self(this);
    LoadPrefabAsync(key, filePath,
                    [self, key, callback = std::move(callback)](Engine::GameObject* objectTemplate) {
                        // The load can finish after the manager is gone; then nothing is
                        // instantiated and the callback is not run.
                        if (!self) return;
                        Engine::GameObject* instance = NewInstance(objectTemplate);
                        self->SaveObj(key, "", instance);
                        if (callback) callback(instance);
                    });
}

// Objects that are not GameObjects, null included, are not stored, yet the call still creates the
// class's list and returns true. Only a null class name returns false.
bool IResourcesManager::SaveObj(const ClassName& className, const std::string&, Engine::Object* obj) {
    if (!className) return false;  // the registry has no null key
    auto& list = _objDic[*className];
    if (auto* go = dynamic_cast<Engine::GameObject*>(obj)) list.emplace_back(go);
    return true;
}

bool IResourcesManager::RemoveObj(const ClassName&, const std::string&) {
    return true;
}

bool IResourcesManager::RemoveAllObj(const ClassName& className) {
    // A null name means every class: the objects are destroyed, but the registry keeps its lists.
    if (!className) {
        for (auto& [key, list] : _objDic)
            for (auto& obj : list)
                if (obj) Engine::Object::Destroy(obj.get());
        return true;
    }
    auto it = _objDic.find(*className);
    if (it == _objDic.end()) return false;
    // The list is taken out and its entry erased before anything is destroyed, so code run by a
    // destruction may change the registry without disturbing this loop.
    std::vector<Engine::Ref<Engine::Object>> list = std::move(it->second);
    _objDic.erase(it);
    for (auto& obj : list)
        if (obj) Engine::Object::DestroyImmediate(obj.get());
    return true;
}

// Matches whole names regardless of case: "UIRootBehavior" is protected, "UIRootBehavior2" is not.
bool IResourcesManager::IsKeyIn(const std::string& key) const {
    std::string lower = key;
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& name : cantDelete)
        if (lower == name) return true;
    return false;
}

void IResourcesManager::ReleaseClass(const std::string& key) {
    // Instances go before the loader that supplied their templates is recycled. The result is
    // ignored because a class may have a loader but no registered objects.
    RemoveAllObj(key);
    auto it = _resLoaders.find(key);
    if (it == _resLoaders.end()) return;
    std::shared_ptr<Kit::Loader> loader = std::move(it->second);
    // Erasing invalidates the iterator, so the remembered entry must be dropped first or the next
    // LoaderFor would read through it.
    if (_lastLoader == it) _lastLoader = _resLoaders.end();
    _resLoaders.erase(it);
    if (loader) Kit::Catalog::Instance().Recycle(*loader);
}

void IResourcesManager::ReleaseUI(const ClassName& className) {
    const std::string key = Key(className);
    // A class without a loader is skipped entirely, so objects saved under such a key stay
    // registered.
    if (IsKeyIn(key) || !_resLoaders.count(key)) return;
    ReleaseClass(key);
}

namespace {
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

void IResourcesManager::ReleaseBattle() {
    // The keys are copied first because ReleaseClass erases from the table this loop walks.
    std::vector<std::string> keys;
    for (const auto& [key, loader] : _resLoaders)
        if (key == "battle" || key == "other" || Lower(key).find("adapter") != std::string::npos)
            keys.push_back(key);
    for (const std::string& key : keys) ReleaseClass(key);
}

// Spares only the protected classes; the shared "other" loader is released too, and the pools are
// left alone.
void IResourcesManager::ReleaseAll() {
    std::vector<std::string> keys;
    for (const auto& [key, loader] : _resLoaders)
        if (!IsKeyIn(key)) keys.push_back(key);
    for (const std::string& key : keys) ReleaseClass(key);
}

void IResourcesManager::ReleaseChangeScreen() {
    std::vector<std::string> keys;
    // This filter is separate from cantDelete and is a case-sensitive substring test.
    // "ChatUIBehavior" survives ReleaseAll but is released here, whereas "RoleInfoUIBehavior" is
    // the reverse.
    for (const auto& [key, loader] : _resLoaders)
        if (key.find("RoleInfoUIBehavior") == std::string::npos &&
            key.find("UIRootBehavior") == std::string::npos &&
            key.find("UILayoutBehavior") == std::string::npos)
            keys.push_back(key);
    for (const std::string& key : keys) ReleaseClass(key);
    ClearPools();
}

bool IResourcesManager::ReStartRelease() {
    ClearPools();
    // Emptying the table before recycling means a loader requested meanwhile gets a fresh entry. A
    // moved-from map has unspecified contents, hence the clear, and _lastLoader must not keep
    // pointing at a moved entry. Protected classes are recycled as well, while registered
    // instances are not destroyed here.
    auto loaders = std::move(_resLoaders);
    _resLoaders.clear();
    _lastLoader = _resLoaders.end();
    for (auto& [key, loader] : loaders)
        if (loader) Kit::Catalog::Instance().Recycle(*loader);
    return true;
}

Engine::Sprite* IResourcesManager::AsSprite(Engine::Object* obj) {
    return dynamic_cast<Engine::Sprite*>(obj);
}
Engine::Texture* IResourcesManager::AsTexture(Engine::Object* obj) {
    return dynamic_cast<Engine::Texture*>(obj);
}
Engine::GameObject* IResourcesManager::AsGameObject(Engine::Object* obj) {
    return dynamic_cast<Engine::GameObject*>(obj);
}
Engine::AudioClip* IResourcesManager::AsAudioClip(Engine::Object* obj) {
    return dynamic_cast<Engine::AudioClip*>(obj);
}

// Returns the previous callback so that a caller can restore it later. Passing an empty function
// turns pool clearing off.
std::function<void()> IResourcesManager::SetClearPools(std::function<void()> clear) {
    return std::exchange(PoolClearer(), std::move(clear));
}

void IResourcesManager::ClearPools() {
    // Does nothing until a callback has been installed.
    if (PoolClearer()) PoolClearer()();
}

std::vector<std::string> IResourcesManager::LoaderKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, loader] : _resLoaders) keys.push_back(key);
    return keys;
}

// Counts stored references, including those whose object has since been destroyed elsewhere,
// because entries leave only with their whole list. An unknown key gives 0.
size_t IResourcesManager::ObjCount(const std::string& key) const {
    auto it = _objDic.find(key);
    return it == _objDic.end() ? 0 : it->second.size();
}
