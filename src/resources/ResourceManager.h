// SG::ResourceManager: the registry of object pools by template name, their templates loaded under the
// owner class "pool" of the resource manager, so that clearing the pools releases the templates too.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "resources/Pool.h"
#include "resources/PoolInflationType.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Kit {
class Loader;
}

namespace SG {

class ResourceManager {
public:
    using OnFinish = std::function<void()>;
    using OnObject = std::function<void(Engine::GameObject*)>;

    // A registry of its own; the process's one is Instance().
    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The process's registry, made on first use on the main thread; from then on the resource manager's
    // ReleaseChangeScreen and ReStartRelease clear its pools.
    static ResourceManager& Instance();

    // Creates the pool when none lives under that name; records dontDestory either way. False only when
    // the template cannot be loaded.
    bool InitPool(const std::string& name, int size, PoolInflationType type = PoolInflationType::DOUBLE,
                  bool dontDestory = false);
    bool InitIncreamentPool(const std::string& name, int size);
    // Creates the pool from a template loaded asynchronously, then calls onFinish (at once when the pool
    // lives already). Calls made while the load runs add their onFinish to it, all called once the pool
    // exists; a failed or cancelled load calls none of them and leaves the name free for a new attempt.
    void InitPoolAsync(const std::string& name, int size, OnFinish onFinish = nullptr,
                       PoolInflationType type = PoolInflationType::INCREMENT);
    // A copy from the pool (made first, INCREMENT with autoCreate copies, when autoCreate > 0 and none
    // lives); null when no pool can give one.
    Engine::GameObject* GetObjectFromPool(const std::string& name, bool autoActive = true,
                                          int autoCreate = 0);
    // onFinish gets a copy once the pool exists: now, or after InitPoolAsync when autoCreate > 0; never when
    // no pool exists and autoCreate is 0.
    void GetObjectFromPoolAsync(const std::string& name, bool autoActive = true, int autoCreate = 0,
                                OnObject onFinish = nullptr);
    bool IsPoolExist(const std::string& name);
    // Returns a copy to the pool of its name (true); destroys it when its name had a pool that was cleared
    // and not marked to survive (true); otherwise, and for an object template, leaves it alone (false).
    // Null throws Net::ArgumentNullError ("GameObject to collect cannot be null.").
    bool Collect(Engine::GameObject* gameObject);
    // Resets the local scale to one, deactivates and detaches the object, then collects it. Null throws
    // Net::ArgumentNullError ("Transform to collect cannot be null.").
    bool Collect(Engine::Transform* transform);
    // Clears every pool not marked to survive, then releases the owner class "pool" (every pool's
    // template, and any template load still under way).
    void ClearPool();

    // What the registry holds, for tests and diagnostics.
    Pool* FindPool(const std::string& name);  // the live pool, or null
    bool IsLoading(const std::string& name);
    bool WasPooled(const std::string& name) const { return _str2PoolRecord.count(name) != 0; }
    Engine::GameObject* root() const { return _root.get(); }

private:
    struct PendingLoad {
        std::weak_ptr<Kit::Loader> loader;  // the "pool" loader the load runs on; recycled: cancelled
        std::vector<OnFinish> onFinish;
    };
    Engine::GameObject& Root();
    void CreatePool(const std::string& name, const Engine::GameObject& objectTemplate, int size,
                    PoolInflationType type);
    void FinishLoad(const std::string& name, int size, PoolInflationType type,
                    Engine::GameObject* objectTemplate);

    static std::unique_ptr<ResourceManager> _instance;
    std::map<std::string, std::unique_ptr<Pool>> _str2Pool;
    std::map<std::string, bool> _str2PoolRecord;  // every name that ever had a pool; never cleared
    std::map<std::string, PendingLoad> _str2load;
    std::map<std::string, bool> _str2dontDestory;
    Engine::Ref<Engine::GameObject> _root;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // load callbacks outliving the registry
};

}  // namespace SG
