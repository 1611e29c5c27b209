// A loader of the resource kit: loads assets by name, holds them until recycled, and runs queued loads
// asynchronously, calling each listener on the main thread in queue order.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Asset.h"
#include "engine/Sprite.h"
#include "engine/Task.h"
#include "resources/kit/Resource.h"

namespace Kit {

class Catalog;
struct OpenBundle;

class Loader : public std::enable_shared_from_this<Loader> {
public:
    using Listener = std::function<void(bool ok, const Resource& resource)>;

    explicit Loader(Catalog& catalog) : _catalog(catalog) {}
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The asset of that name (and kind, when given) at once, its bundle opened with its dependencies; null
    // when the table names no bundle for it, the bundle does not open, or the kind differs. Null, doing
    // nothing, once recycled.
    Engine::Asset* LoadAsset(const std::string& name, std::optional<Engine::AssetKind> kind = std::nullopt);
    // The sprite over the texture of that name (one per texture, released with it); null as above.
    Engine::Sprite* LoadSprite(const std::string& name);

    // Queues a name, last; its listener runs once LoadAsync has started it. With a kind, an asset of
    // another kind is a failed load (and is not held).
    void AddLoad(const std::string& name, Listener listener,
                 std::optional<Engine::AssetKind> kind = std::nullopt);
    // Starts the queued loads: their bundles are read and opened off the main thread; the listeners run on
    // it in a later task phase (never inside this call), in queue order. Throws std::logic_error when the
    // catalog has no task host.
    void LoadAsync();

    // The same as the catalog's Recycle of this loader.
    void Recycle();
    bool recycled() const { return _recycled; }
    // Assets held (each once, however often loaded) and loads still queued or started.
    size_t heldCount() const { return _held.size() + _heldStale.size(); }
    size_t pendingCount() const { return _queued.size() + _started.size(); }

private:
    friend class Catalog;
    struct Item {
        std::string name;
        Listener listener;
        std::optional<Engine::AssetKind> kind;
        std::string bundle;  // empty: no bundle holds it
    };
    struct Held {
        OpenBundle* bundle = nullptr;  // kept open by _bundles
        Engine::Ref<Engine::Asset> asset;
    };
    Held* LoadHeld(const std::string& name, std::optional<Engine::AssetKind> kind);
    Engine::Task Drain(std::shared_ptr<Loader> self);
    void Hold(const std::shared_ptr<OpenBundle>& open);
    void Release();

    Catalog& _catalog;
    bool _recycled = false;
    bool _draining = false;
    std::deque<Item> _queued;
    std::deque<Item> _started;
    std::unordered_map<std::string, Held> _held;  // by asset name
    // Assets of bundles reopened since (a changed digest), by name: released with the rest.
    std::vector<std::pair<std::string, Held>> _heldStale;
    std::vector<std::shared_ptr<OpenBundle>> _opened;             // scratch list of one load
    std::map<OpenBundle*, std::shared_ptr<OpenBundle>> _bundles;  // each held once, dependencies included
};

}  // namespace Kit
