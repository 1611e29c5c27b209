// The pool registry: pools made from templates loaded synchronously or asynchronously, copies taken and
// collected, and the clearing the resource manager calls on a screen change and a restart.
#include "resources/ResourceManager.h"

#include <utility>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "net/Errors.h"
#include "resources/IResourcesManager.h"
#include "resources/kit/Loader.h"

namespace SG {
namespace {
// Loads and ClearPool's release must use the same key, or the templates would stay loaded after a
// clear.
const std::string kOwnerClass = "pool";
}

std::unique_ptr<ResourceManager> ResourceManager::_instance;

ResourceManager::ResourceManager() = default;

ResourceManager::~ResourceManager() {
    *_alive = false;
    // The static instance can outlive the world at process exit, so the container is destroyed
    // only while a world exists.
    if (Engine::World::HasCurrent() && _root) Engine::Object::DestroyImmediate(_root.get());
}

ResourceManager& ResourceManager::Instance() {
    if (!_instance) {
        _instance = std::make_unique<ResourceManager>();
        // Captures nothing and reads _instance when called, so the registered function holds no
        // pointer that could go stale.
        IResourcesManager::SetClearPools([] {
            if (_instance) _instance->ClearPool();
        });
    }
    return *_instance;
}

// Parent of every pool container. The reference is checked on each call, so callers should ask
// again rather than keep the result.
Engine::GameObject& ResourceManager::Root() {
    if (!_root) {
        // Made again when the world it lived in ended; the pools under the old one died with it.
        Engine::GameObject& root = Engine::GameObject::Create("ResourceManager");
        root.DontDestroyOnLoad();
        root.SetActive(false);
        _root = &root;
    }
    return *_root;
}

// Looking up a name also prunes it: a pool whose container is gone is erased here, which
// invalidates any Pool pointer kept from an earlier call.
Pool* ResourceManager::FindPool(const std::string& name) {
    auto it = _str2Pool.find(name);
    if (it == _str2Pool.end()) return nullptr;
    if (!it->second->alive()) {  // its container was destroyed elsewhere
        _str2Pool.erase(it);
        return nullptr;
    }
    return it->second.get();
}

bool ResourceManager::IsPoolExist(const std::string& name) {
    return FindPool(name) != nullptr;
}

bool ResourceManager::IsLoading(const std::string& name) {
    auto it = _str2load.find(name);
    if (it == _str2load.end()) return false;
    // The loader is held weakly, so an expired pointer and a recycled loader both mean that the
    // load is over. Erasing the entry drops its waiting callbacks uncalled.
    std::shared_ptr<Kit::Loader> loader = it->second.loader.lock();
    if (loader && !loader->recycled()) return true;
    // The "pool" loader was released with its pending loads, whose listeners never run: the load is over.
    _str2load.erase(it);
    return false;
}

// Callers check FindPool first, since the assignment would replace a live pool of the same name.
// The record outlasts the pool and lets Collect recognise leftover copies.
void ResourceManager::CreatePool(const std::string& name, const Engine::GameObject& objectTemplate, int size,
                                 PoolInflationType type) {
    _str2Pool[name] = std::make_unique<Pool>(name, objectTemplate, Root(), size, type);
    _str2PoolRecord[name] = true;
}

// A pool that already lives keeps its own size and growth type; the arguments matter only when one
// is created.
bool ResourceManager::InitPool(const std::string& name, int size, PoolInflationType type, bool dontDestory) {
    if (!FindPool(name)) {
        IResourcesManager* mgr = IResourcesManager::Instance();
        Engine::GameObject* objectTemplate = mgr ? mgr->LoadPrefabSync(kOwnerClass, name) : nullptr;
        if (!objectTemplate) {
            Engine::Debug::LogError("InitPoo-l failed, cause cannot find prefab :" + name);
            return false;
        }
        CreatePool(name, *objectTemplate, size, type);
    }
    // Reached only when the pool exists, so a failed load leaves no mark. Passing false later does
    // not remove a mark set earlier.
    if (dontDestory) _str2dontDestory[name] = true;
    return true;
}

bool ResourceManager::InitIncreamentPool(const std::string& name, int size) {
    return InitPool(name, size, PoolInflationType::INCREMENT, false);
}

void ResourceManager::InitPoolAsync(const std::string& name, int size, OnFinish onFinish,
                                    PoolInflationType type) {
    // Checked before FindPool, so if InitPool creates the pool while a load runs, later async
    // callers still join the queue and are called in order. Their size and type are ignored in
    // favour of those of the call that started the load.
    if (IsLoading(name)) {
        if (onFinish) _str2load[name].onFinish.push_back(std::move(onFinish));
        return;
    }
    if (FindPool(name)) {
        if (onFinish) onFinish();
        return;
    }
    IResourcesManager* mgr = IResourcesManager::Instance();
    if (!mgr) {
        Engine::Debug::LogError("InitPool failed, cause cannot find prefab :" + name);
        return;
    }
    // The entry is filled in before the load starts, so FinishLoad finds the callbacks even if the
    // load completes inside the call.
    PendingLoad& pending = _str2load[name];
    pending.loader = mgr->ReturnResLoader(kOwnerClass);
    if (onFinish) pending.onFinish.push_back(std::move(onFinish));
    std::weak_ptr<bool> alive = _alive;
    // Captures its arguments by value because it outlives this call, and checks the alive flag
    // before touching the registry through this.
    auto finish = [this, alive, name, size, type](Engine::GameObject* objectTemplate) {
        if (auto a = alive.lock(); a && *a) FinishLoad(name, size, type, objectTemplate);
    };
    // Both outcomes end in FinishLoad; a null template stands for failure.
    mgr->LoadPrefabAsync(kOwnerClass, name, finish, [finish] { finish(nullptr); });
}

void ResourceManager::FinishLoad(const std::string& name, int size, PoolInflationType type,
                                 Engine::GameObject* objectTemplate) {
    auto it = _str2load.find(name);
    std::vector<OnFinish> waiting;
    if (it != _str2load.end()) {
        // Callbacks are moved out and the entry erased before any of them runs, so a callback can
        // ask for the same name again without changing the list being walked.
        waiting = std::move(it->second.onFinish);
        _str2load.erase(it);
    }
    if (!objectTemplate) {
        Engine::Debug::LogError("InitPool failed, cause cannot find prefab :" + name);
        return;
    }
    if (!FindPool(name))
        CreatePool(name, *objectTemplate, size, type);  // InitPool may have made it meanwhile
    for (OnFinish& fn : waiting) fn();
}

Engine::GameObject* ResourceManager::GetObjectFromPool(const std::string& name, bool autoActive,
                                                       int autoCreate) {
    // With autoCreate 3 the new pool holds 4 copies, and the Pop below leaves 3.
    if (autoCreate > 0 && !FindPool(name)) InitPool(name, autoCreate, PoolInflationType::INCREMENT, false);
    Pool* pool = FindPool(name);
    return pool ? pool->Pop(autoActive) : nullptr;
}

void ResourceManager::GetObjectFromPoolAsync(const std::string& name, bool autoActive, int autoCreate,
                                             OnObject onFinish) {
    // Looks the pool up by name when it runs instead of keeping a pointer, as the pool may not
    // exist yet or may be gone by then. onFinish can still receive null if Pop has no copy to
    // give.
    auto take = [this, name, autoActive, onFinish = std::move(onFinish)] {
        Pool* pool = FindPool(name);
        if (!pool) return;  // cleared by an earlier caller in the same completion
        Engine::GameObject* copy = pool->Pop(autoActive);
        if (onFinish) onFinish(copy);
    };
    if (FindPool(name))
        take();
    else if (autoCreate > 0)
        InitPoolAsync(name, autoCreate, std::move(take), PoolInflationType::INCREMENT);
}

bool ResourceManager::Collect(Engine::GameObject* gameObject) {
    if (!gameObject) throw Net::ArgumentNullError("GameObject to collect cannot be null.");
    if (gameObject->inert()) return false;  // a template is the pool's source, never one of its copies
    // A copied name serves as the lookup key, so an object renamed since it was handed out is not
    // matched to its pool.
    const std::string name = gameObject->name();
    if (Pool* pool = FindPool(name)) {
        // The result is true even when Push ignores the object, for example because it is already
        // in the pool.
        pool->Push(*gameObject);
        return true;
    }
    // No live pool is left under this name, but one existed before, so the copy is a leftover of a
    // cleared pool.
    if (_str2PoolRecord.count(name) && !_str2dontDestory.count(name)) {
        Engine::Object::Destroy(gameObject);
        return true;
    }
    return false;
}

bool ResourceManager::Collect(Engine::Transform* transform) {
    if (!transform) throw Net::ArgumentNullError("Transform to collect cannot be null.");
    // Tested here as well as in the other overload, because the changes below come before that
    // call. An object that no pool claims therefore still ends up rescaled, inactive and without a
    // parent, with false returned.
    if (transform->gameObject().inert()) return false;  // templates are never changed
    transform->SetLocalScale(Engine::Vector3::one());
    Engine::GameObject& object = transform->gameObject();
    object.SetActive(false);
    transform->SetParent(nullptr, false);
    return Collect(&object);
}

void ResourceManager::ClearPool() {
    // Names are gathered first because erasing inside the loop would invalidate its iterator.
    // Pools whose container is gone are removed too, even when marked to survive.
    std::vector<std::string> cleared;
    for (auto& [name, pool] : _str2Pool)
        if (!pool->alive() || !_str2dontDestory.count(name)) {
            pool->Clear();
            cleared.push_back(name);
        }
    for (const std::string& name : cleared) _str2Pool.erase(name);
    // Runs for the whole owner class, surviving pools included. These can still grow afterwards,
    // since Expand clones a pooled copy rather than the template.
    if (IResourcesManager* mgr = IResourcesManager::Instance()) mgr->ReleaseUI(kOwnerClass);
}

}  // namespace SG
