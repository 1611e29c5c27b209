// A loader of the resource kit: loads assets by name, holds them until recycled, and runs queued loads
// asynchronously, calling each listener on the main thread in queue order.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    Engine::Asset* LoadAsset(std::string_view name, std::optional<Engine::AssetKind> kind = std::nullopt);
    // LoadAsset of a texture, typed: a bundle makes every asset of the texture kind an Engine::Texture, so
    // the kind check stands for a cast check.
    Engine::Texture* LoadTexture(std::string_view name);
    // The sprite over the texture of that name (one per texture, released with it); null as above.
    Engine::Sprite* LoadSprite(std::string_view name);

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
    size_t heldCount() const;
    size_t pendingCount() const { return _queued.size() + _started.size(); }

private:
    friend class Catalog;
    struct Item {
        std::string name;
        Listener listener;
        std::optional<Engine::AssetKind> kind;
        std::string bundle;                        // empty: no bundle holds it
        std::vector<std::shared_ptr<void>> reads;  // shares of the bundle reads it waits for
    };
    // A bundle this loader holds (once, dependencies included) and the positions of the assets it holds in
    // it, each once.
    struct HeldBundle {
        std::shared_ptr<OpenBundle> open;
        std::vector<uint32_t> assets;  // in load order
        std::vector<bool> holds;       // by position, sized on the first asset held
    };
    // A loaded asset, its bundle and its position there.
    struct Hit {
        OpenBundle* bundle = nullptr;
        size_t index = 0;
        Engine::Asset* asset = nullptr;
    };
    Hit LoadHeld(std::string_view name, std::optional<Engine::AssetKind> kind);
    size_t Hold(const std::shared_ptr<OpenBundle>& open);  // its entry's position in _bundles
    Engine::Task Drain(std::shared_ptr<Loader> self);
    void Release();

    Catalog& _catalog;
    bool _recycled = false;
    bool _draining = false;
    std::deque<Item> _queued;
    std::deque<Item> _started;
    // A bundle reopened since (a changed digest) is another entry: the assets of both stay held until the
    // loader recycles.
    std::vector<HeldBundle> _bundles;
    std::vector<std::shared_ptr<OpenBundle>> _opened;  // scratch list of one load
    // The bundle of the last load that held something (its table name and its entry in _bundles), valid while
    // the catalog's generation is unchanged: a next load from it opens and looks up no bundle.
    const std::string* _lastBundleName = nullptr;
    size_t _lastHeld = 0;
    uint64_t _lastGeneration = 0;
    bool _hasLast = false;
};

}  // namespace Kit
