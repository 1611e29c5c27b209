// The resource kit's catalog: the resource table, the open bundles with their holders, and loader allocation.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/Ref.h"
#include "engine/ResourceTable.h"
#include "engine/Sprite.h"

namespace Engine {
class Component;
}

namespace Kit {

class Loader;

// What the table does not say of a bundle: the bundles it needs open beside it and its content digest (a
// bundle opened under one digest is opened anew for new loads once the table gives another).
struct BundleFacts {
    std::vector<std::string> dependencies;
    std::string md5;
};

// An open bundle. Loaders hold it (each once); it closes, freeing its assets, when the last one lets go.
// Per-asset state is kept by the asset's position in the bundle, so a load costs no map entry.
struct OpenBundle {
    std::string name;
    std::string md5;
    std::unique_ptr<Engine::AssetBundle> bundle;
    int holders = 0;
    std::vector<uint32_t> assetHolders;                    // by position: loaders holding that asset
    std::vector<std::unique_ptr<Engine::Sprite>> sprites;  // by position, made on demand
};

// Main thread only, apart from the bundle reads it starts for asynchronous loads.
class Catalog {
public:
    static Catalog& Instance();
    Catalog();
    ~Catalog();

    // Reads the table: P/AssetBundles/ResManifest.bin, else S's through the web request (a P table that does
    // not read: an error line, then S's; neither: no table, every load finds nothing). Bundles are then read
    // from P/AssetBundles/{platform}/Bundles/, else S's. A second call re-reads the table.
    void Init();
    // The same with the table, its bundles' facts and the two bundle folders given (tests, tools).
    void Configure(std::optional<Engine::ResourceTable> table, std::map<std::string, BundleFacts> facts,
                   std::string persBundles, std::string streamBundles);
    // The component that hosts the asynchronous loads' tasks (the resource manager).
    void SetTaskHost(Engine::Component* host);
    // Waits until every bundle read under way has ended (the results loads still wait for stay for the next
    // task phase), so no reading thread outlives the component that hosts the kit's tasks.
    void FinishReads();
    Engine::Component* taskHost() const;

    // A fresh, empty loader.
    std::shared_ptr<Loader> AllocLoader();
    // Releases every asset the loader loaded and the bundles it opened; its pending listeners never run and
    // the handle is inert afterwards.
    void Recycle(Loader& loader);

    bool hasTable() const { return _table.has_value(); }
    // The bundle holding the asset, or null.
    const std::string* BundleOf(const std::string& assetName) const;
    // The same, with the asset's position in the table in `tableAsset`.
    const std::string* Find(std::string_view assetName, uint32_t& tableAsset) const {
        const Engine::ResourceTable::AssetPlace* place = _table ? _table->Find(assetName) : nullptr;
        if (!place) return nullptr;
        tableAsset = place->asset;
        return &_table->bundles()[place->bundle];
    }
    // The asset's position in its open bundle, or nothing. Remembered per table asset and checked by name
    // (a bundle reopened with another layout is looked up anew), so a load looks its name up once.
    std::optional<size_t> PositionIn(const OpenBundle& open, uint32_t tableAsset, std::string_view name) {
        const uint32_t remembered = _positions[tableAsset];
        const std::string* there = remembered ? open.bundle->NameAt(remembered - 1) : nullptr;
        if (there && *there == name) return remembered - 1;
        return LookUpPosition(open, tableAsset, name);
    }
    bool IsOpen(const std::string& bundleName) const { return _open.count(bundleName) != 0; }
    size_t openCount() const { return _open.size(); }
    // Bundle files read and opened since the process started (sync and async together).
    uint64_t filesOpened() const { return _filesOpened; }
    // Bundle reads started for asynchronous loads and not yet opened, ended or not.
    size_t readsKept() const { return _pending.size() + _orphaned.size(); }
    // Changes whenever a bundle opens or closes or the table is replaced: a loader whose last load was of
    // the same bundle under the same generation holds that bundle and its dependencies already.
    uint64_t generation() const { return _generation; }

private:
    friend class Loader;
    struct PendingOpen {
        std::string name;
        std::string md5;
        std::future<std::unique_ptr<Engine::AssetBundle>> result;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // The open bundle of that name, then its dependencies, each once (cycles are harmless); false when the
    // bundle itself cannot be opened (a dependency that cannot is left out, with an error line).
    // Fills `opened` (cleared first; a loader's own scratch list, so a load allocates none).
    bool Open(const std::string& name, std::vector<std::shared_ptr<OpenBundle>>& opened);
    std::shared_ptr<OpenBundle> OpenOne(const std::string& name);
    std::optional<size_t> LookUpPosition(const OpenBundle& open, uint32_t tableAsset, std::string_view name);
    // Starts reading the bundle and its dependencies off the main thread unless open or being read; `claims`
    // gets a share of each read the load waits for. A read no load shares any more is dropped once it has
    // ended (Sweep), so a cancelled load leaves no bundle in memory.
    void StartReading(const std::string& name, std::vector<std::shared_ptr<void>>& claims);
    void Sweep();
    // True when the bundle and its dependencies can be opened without waiting.
    bool ReadyToOpen(const std::string& name) const;
    void ReleaseBundle(const std::shared_ptr<OpenBundle>& open);
    void CloseIfUnheld(const std::shared_ptr<OpenBundle>& open);
    std::vector<std::string> DependencyClosure(const std::string& name) const;
    std::string Md5Of(const std::string& name) const;

    std::optional<Engine::ResourceTable> _table;
    std::map<std::string, BundleFacts> _facts;
    std::vector<uint32_t> _positions;  // by table asset: its position in its bundle + 1; 0 unknown yet
    std::string _persBundles;
    std::string _streamBundles;
    std::unordered_map<std::string, std::shared_ptr<OpenBundle>> _open;
    std::unordered_map<std::string, std::shared_ptr<PendingOpen>> _pending;
    std::vector<std::shared_ptr<PendingOpen>> _orphaned;  // reads of a digest replaced since, still running
    Engine::Ref<Engine::Component> _host;
    uint64_t _filesOpened = 0;
    uint64_t _generation = 0;
};

}  // namespace Kit
