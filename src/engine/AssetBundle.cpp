// Opening bundles: the header and table are checked whole before the bundle is handed out.
#include "engine/AssetBundle.h"

#include "engine/AssetBundleFormat.h"
#include "engine/FileRead.h"

namespace Engine {
namespace F = BundleFormat;

// Turns a bundle's bytes into an index of entries, then makes asset objects from it on demand.
// Opening walks the header and table with a bounds-checked reader and fills an entry list and a
// name map that share positions. Loads by name or by position end in the same array of slots,
// which owns the objects, so repeated loads give the same object until it is released. Unloading
// empties the index and the bytes, after which lookups find nothing.
std::unique_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    return bytes ? LoadFromMemory(std::move(*bytes)) : nullptr;
}

std::unique_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string bytes) {
    std::string_view all(bytes);
    F::Reader r(all);
    std::string_view magic;
    uint16_t version = 0, flags = 0;
    uint32_t count = 0;
    uint64_t tableSize = 0;
    if (!r.Bytes(sizeof F::Magic, magic) || magic != std::string_view(F::Magic, sizeof F::Magic))
        return nullptr;
    if (!r.U16(version) || version != F::Version) return nullptr;
    if (!r.U16(flags) || flags != 0) return nullptr;
    if (!r.U32(count) || count > F::MaxAssets) return nullptr;
    // The reader has passed 8 + 2 + 2 + 4 + 8 = 24 bytes by now, exactly the header size, so the
    // subtraction cannot wrap. A 55-byte bundle can thus have a table of at most 31 bytes.
    if (!r.U64(tableSize) || tableSize > all.size() - F::HeaderSize) return nullptr;
    // Checked against the size first, so a huge count cannot make us reserve memory the bytes do not back.
    if (uint64_t(count) * F::EntryFixedSize > tableSize) return nullptr;

    std::string_view table;
    r.Bytes(static_cast<size_t>(tableSize), table);
    const size_t dataStart = F::HeaderSize + static_cast<size_t>(tableSize);
    F::Reader t(table);
    auto bundle = std::unique_ptr<AssetBundle>(new AssetBundle());
    bundle->_entries.reserve(count);
    // Starting at the end of the table keeps the first asset's data out of the header and table.
    // With a 29-byte table, no data may begin before byte 53.
    size_t previousEnd = dataStart;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind = 0, reserved = 0;
        uint16_t nameLength = 0;
        uint32_t width = 0, height = 0;
        uint64_t offset = 0, size = 0;
        std::string_view name;
        if (!t.U8(kind) || !t.U8(reserved) || !t.U16(nameLength) || !t.U32(width) || !t.U32(height) ||
            !t.U64(offset) || !t.U64(size) || !t.Bytes(nameLength, name))
            return nullptr;
        if (!F::IsKnownKind(kind) || reserved != 0 || F::CheckName(name)) return nullptr;
        // Data regions follow the table in bundle order, without overlap, inside the bytes.
        if (offset < previousEnd || offset > all.size() || size > all.size() - offset) return nullptr;
        std::string_view data = all.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
        if (F::CheckPayload(static_cast<AssetKind>(kind), data, width, height)) return nullptr;
        // A repeated name fails here. The stored index i is also the entry's position in _entries,
        // because each turn of the loop appends exactly one entry.
        auto [it, fresh] = bundle->_byName.emplace(std::string(name), i);
        if (!fresh) return nullptr;  // names are unique
        bundle->_entries.push_back(Entry{it->first, static_cast<AssetKind>(kind), width, height,
                                         static_cast<size_t>(offset), static_cast<size_t>(size)});
        // The sum cannot overflow, since offset and size were both held within the total size
        // above.
        previousEnd = static_cast<size_t>(offset + size);
    }
    if (t.position() != table.size()) return nullptr;  // the table is exactly its entries
    if (previousEnd != all.size()) return nullptr;     // nothing after the last asset's data
    // One empty slot per entry; Loaded reads this array without a bounds check, so both must have
    // the same length.
    bundle->_loaded.resize(count);
    // Moved only now, because the table, names and data are views into this string. The entries
    // hold offsets and their own names, so they stay right after the move.
    bundle->_bytes = std::move(bytes);
    return bundle;
}

AssetBundle::~AssetBundle() = default;

bool AssetBundle::Contains(const std::string& name) const {
    return _byName.count(name) != 0;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    names.reserve(_entries.size());
    for (const Entry& e : _entries) names.push_back(e.name);
    return names;
}

// Overwrites the slot, which would destroy an object already there; Loaded therefore comes here
// only when the slot is empty. The asset gets its own copy of the bytes, so it can outlive them
// after Unload(false).
Asset* AssetBundle::Make(size_t index) {
    const Entry& e = _entries[index];
    _loaded[index] = MakeAsset(e.name, e.kind, _bytes.substr(e.offset, e.size), static_cast<int>(e.width),
                               static_cast<int>(e.height));
    return _loaded[index].get();
}

Ref<Asset> AssetBundle::LoadAsset(const std::string& name) {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : Load(it->second);
}

// The kind is compared in the table first, so a mismatch makes no object.
Ref<Asset> AssetBundle::LoadAsset(const std::string& name, AssetKind kind) {
    auto it = _byName.find(name);
    if (it == _byName.end() || _entries[it->second].kind != kind) return nullptr;
    return Load(it->second);
}

std::vector<Ref<Asset>> AssetBundle::LoadAllAssets() {
    std::vector<Ref<Asset>> assets;
    for (size_t i = 0; i < _entries.size(); ++i) assets.push_back(Load(i));
    return assets;
}

std::vector<Ref<Asset>> AssetBundle::LoadAllAssets(AssetKind kind) {
    std::vector<Ref<Asset>> assets;
    for (size_t i = 0; i < _entries.size(); ++i)
        if (_entries[i].kind == kind) assets.push_back(Load(i));
    return assets;
}

// Only the object goes; its entry and bytes remain, which is what lets a later load make it again.
void AssetBundle::UnloadAsset(const std::string& name) {
    auto it = _byName.find(name);
    if (it != _byName.end()) _loaded[it->second].reset();
}

std::optional<size_t> AssetBundle::IndexOf(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? std::nullopt : std::optional<size_t>(it->second);
}

Ref<Asset> AssetBundle::LoadAssetAt(size_t index) {
    return index < _entries.size() ? Load(index) : nullptr;
}

void AssetBundle::UnloadAssetAt(size_t index) {
    if (index < _loaded.size()) _loaded[index].reset();
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    _unloaded = true;
    // Swapping with an empty string gives the memory back, whereas clear() may keep the capacity.
    std::string().swap(_bytes);
    _entries.clear();
    _byName.clear();
    // Without this, the slots keep owning the objects, so existing handles still work although the
    // names are gone.
    if (unloadAllLoadedObjects) _loaded.clear();
}

}  // namespace Engine
