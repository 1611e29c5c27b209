// The resource manager component on "IResMgr": assets loaded per owner class through the resource kit,
// the scene objects instantiated for each class, the release policies, and the script bundles of the
// Lua bootstrap.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace Engine {
class AssetBundle;
class Asset;
class AudioClip;
class GameObject;
class Material;
class Sprite;
class Texture;
}  // namespace Engine

namespace Kit {
class Loader;
}

class IResourcesManager : public Engine::Component {
public:
    using ClassName = std::optional<std::string>;  // nullopt: a null class name

    IResourcesManager();
    ~IResourcesManager() override;
    std::string TypeName() const override { return "IResourcesManager"; }

    // The component, set when it is created; null when none exists.
    static IResourcesManager* Instance() { return _instance; }

    // Initialises the resource kit: it reads its table (again, on a later call).
    void InitResMgr();

    // A script bundle by file name ("ui/login.lua.bytes.ab"): read from persPath when the file exists
    // there, else fetched from streamPath; every byte XORed with the build's script key; opened as an
    // asset bundle from memory. Nothing when missing from both folders or not a bundle.
    static std::unique_ptr<Engine::AssetBundle> LoadLuaCode(const std::string& name);

    // P/AssetBundles/{platform}/lua/ and S/AssetBundles/{platform}/lua/, as of the last creation.
    static const std::string& persPath() { return _persPath; }
    static const std::string& streamPath() { return _streamPath; }

    // The owner class's loader ("other" for null or ""), allocated on first use.
    std::shared_ptr<Kit::Loader> ReturnResLoader(const ClassName& className = std::nullopt);

    void LoadSpriteSync(const ClassName& className, const std::string& filePath,
                        const std::function<void(Engine::Sprite*)>& callback);
    void LoadTextureSync(const ClassName& className, const std::string& filePath,
                         const std::function<void(Engine::Texture*)>& callback);
    void LoadTextureAsync(const ClassName& className, const std::string& filePath,
                          std::function<void(Engine::Texture*)> callback = nullptr);
    Engine::Material* LoadMaterialSync(const std::string& filePath);
    void LoadMaterialAsync(const std::string& filePath, std::function<void(Engine::Material*)> callback);
    Engine::AudioClip* LoadAudioClipSync(const std::string& filePath);
    void LoadAudioClipAsync(const std::string& filePath,
                            std::function<void(Engine::AudioClip*)> callback = nullptr);
    // The object template: the inert object tree (GameObject::inert) of the template asset, built once and
    // destroyed when the loaders holding the asset release it; null when there is none. Copy it with
    // Engine::Instantiate.
    Engine::GameObject* LoadPrefabSync(const ClassName& className, const std::string& filePath);
    // The same in the background: `callback` with the template, or the error line and `onFailure` (for
    // callers that must know; scripts are told nothing).
    void LoadPrefabAsync(const ClassName& className, const std::string& filePath,
                         std::function<void(Engine::GameObject*)> callback,
                         std::function<void()> onFailure = nullptr);
    // A new instance (Engine::Instantiate) of the template, registered under the class's loader key. Throws
    // std::invalid_argument ("The Object you want to instantiate is null.") when the template does not load.
    Engine::GameObject* InstantiateLoad(const ClassName& className, const std::string& filePath);
    void InstantiateLoadAsync(const ClassName& className, const std::string& filePath,
                              std::function<void(Engine::GameObject*)> callback);

    // The registry of instantiated objects. A null class name stores nothing (false) in SaveObj; in
    // RemoveAllObj it schedules every registered object for destruction.
    bool SaveObj(const ClassName& className, const std::string& name, Engine::Object* obj);
    bool RemoveObj(const ClassName& className, const std::string& name);
    bool RemoveAllObj(const ClassName& className = std::nullopt);

    // Release policies.
    void ReleaseUI(const ClassName& className = std::nullopt);
    void ReleaseBattle();
    void ReleaseAll();
    void ReleaseChangeScreen();
    bool ReStartRelease();

    static Engine::Sprite* AsSprite(Engine::Object* obj);
    static Engine::Texture* AsTexture(Engine::Object* obj);
    static Engine::GameObject* AsGameObject(Engine::Object* obj);
    static Engine::AudioClip* AsAudioClip(Engine::Object* obj);

    // The object pools' clearing (ReleaseChangeScreen, ReStartRelease call it); the pool registry sets it
    // when it is made. Returns the one it replaces, so a test that sets its own can put it back.
    static std::function<void()> SetClearPools(std::function<void()> clear);

    // What the manager holds, for tests and diagnostics.
    bool HasLoader(const std::string& key) const { return _resLoaders.count(key) != 0; }
    std::vector<std::string> LoaderKeys() const;
    bool HasObjList(const std::string& key) const { return _objDic.count(key) != 0; }
    size_t ObjCount(const std::string& key) const;
    // The two loaders shared by every material and every audio clip load.
    static Kit::Loader& material_ResLoader();
    static Kit::Loader& clip_ResLoader();

private:
    static std::string Key(const ClassName& className);
    Kit::Loader& LoaderFor(const ClassName& className);  // ReturnResLoader without the handle copy
    static std::string AssetName(const std::string& filePath);
    // AssetName as a view into the path (synchronous loads).
    static std::string_view NameIn(const std::string& filePath);
    bool IsKeyIn(const std::string& key) const;
    void ReleaseClass(const std::string& key);
    static void ClearPools();
    static void ComputePaths();

    static IResourcesManager* _instance;
    static std::string _persPath;
    static std::string _streamPath;
    std::vector<std::string> cantDelete;
    std::map<std::string, std::shared_ptr<Kit::Loader>> _resLoaders;
    std::map<std::string, std::vector<Engine::Ref<Engine::Object>>> _objDic;
    // The entry LoaderFor found last (end(): none); reset whenever an entry leaves _resLoaders.
    std::map<std::string, std::shared_ptr<Kit::Loader>>::iterator _lastLoader;
};
