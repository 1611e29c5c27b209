// An open asset bundle (format in docs/bundle-format.md): named assets loaded on demand, in bundle order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Asset.h"
#include "engine/Ref.h"

namespace Engine {

// Main thread only. Loaded assets belong to the bundle object: Ref<Asset> handles read as null once
// Unload(true) or the bundle's destruction has released them.
class AssetBundle {
public:
    // Null when the file cannot be read or is not a whole, valid bundle. The file is read whole.
    static std::unique_ptr<AssetBundle> LoadFromFile(const std::string& path);
    // Null when the bytes are not a whole, valid bundle; every field is checked before anything is kept.
    static std::unique_ptr<AssetBundle> LoadFromMemory(std::string bytes);
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Names match exactly (case counts). All read as empty once unloaded.
    bool Contains(const std::string& name) const;
    std::vector<std::string> GetAllAssetNames() const;  // bundle order

    // The asset of that name (and kind), loaded on first use; the same object on later calls. Null when
    // absent, of another kind, or after Unload.
    Ref<Asset> LoadAsset(const std::string& name);
    Ref<Asset> LoadAsset(const std::string& name, AssetKind kind);
    std::vector<Ref<Asset>> LoadAllAssets();                // bundle order
    std::vector<Ref<Asset>> LoadAllAssets(AssetKind kind);  // bundle order, that kind only

    // Frees the loaded object of that name (its Ref<Asset> handles read as null); a later LoadAsset makes a
    // new one. Nothing when it is not loaded.
    void UnloadAsset(const std::string& name);

    // The same by position in bundle order, for holders that keep per-asset state in arrays rather than in
    // maps by name: one name look-up (IndexOf), then none. Out-of-range positions (also every position once
    // unloaded) find nothing.
    std::optional<size_t> IndexOf(const std::string& name) const;
    size_t assetCount() const { return _entries.size(); }
    const std::string* NameAt(size_t index) const {  // null out of range
        return index < _entries.size() ? &_entries[index].name : nullptr;
    }
    std::optional<AssetKind> KindAt(size_t index) const {
        return index < _entries.size() ? std::optional<AssetKind>(_entries[index].kind) : std::nullopt;
    }
    Ref<Asset> LoadAssetAt(size_t index);
    // The same as a plain pointer to the object the bundle owns (null out of range), for a holder that keeps
    // the bundle and the asset alive itself: no weak handle, so no liveness cell is made for the asset.
    Asset* AssetAt(size_t index) { return index < _entries.size() ? Loaded(index) : nullptr; }
    void UnloadAssetAt(size_t index);

    // Releases the bundle's bytes; nothing more can be loaded from it. Assets already loaded stay valid
    // (as long as this object lives) unless `unloadAllLoadedObjects`, which releases them too.
    void Unload(bool unloadAllLoadedObjects);
    bool unloaded() const { return _unloaded; }

private:
    struct Entry {
        std::string name;
        AssetKind kind;
        uint32_t width;
        uint32_t height;
        size_t offset;
        size_t size;
    };
    AssetBundle() = default;
    Ref<Asset> Load(size_t index) { return Ref<Asset>(Loaded(index)); }
    Asset* Loaded(size_t index) {  // made on first use
        return _loaded[index] ? _loaded[index].get() : Make(index);
    }
    Asset* Make(size_t index);

    std::string _bytes;
    std::vector<Entry> _entries;
    std::unordered_map<std::string, size_t> _byName;
    std::vector<std::unique_ptr<Asset>> _loaded;  // by entry; kept past Unload(false)
    bool _unloaded = false;
};

}  // namespace Engine
