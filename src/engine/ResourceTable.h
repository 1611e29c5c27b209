// The resource kit's table (docs/resource-table-format.md): which bundle holds each asset name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

namespace ResourceTableFormat {
inline constexpr char Magic[8] = {'V', 'R', 'T', 'B', 'L', '\r', '\n', '\x1a'};
inline constexpr uint16_t Version = 1;
// Version 2 adds to each bundle its MD5 digest and the bundles it depends on.
inline constexpr uint16_t VersionWithBundleFacts = 2;
inline constexpr size_t MaxDependencies = 65535;
inline constexpr size_t HeaderSize = 20;  // magic, version, flags, bundle count, asset count
inline constexpr uint32_t MaxBundles = 1u << 20;
inline constexpr uint32_t MaxAssets = 1u << 24;
inline constexpr size_t MaxNameLength = 1024;
// Null when `name` can be an asset name of the table (1 to 1024 bytes, no NUL, no "/": the kit finds an
// asset by the part of a path after its last "/"); otherwise why not.
std::optional<std::string> CheckAssetName(std::string_view name);
}  // namespace ResourceTableFormat

// A table read whole and checked; immutable afterwards.
class ResourceTable {
public:
    // The table in `bytes`; nothing, with the reason in `error`, for anything that is not a whole, valid
    // table of a known version.
    static std::optional<ResourceTable> Parse(std::string_view bytes, std::string* error = nullptr);
    static std::optional<ResourceTable> LoadFromFile(const std::string& path, std::string* error = nullptr);

    // Bundle file names below the platform's Bundles folder, in table order.
    const std::vector<std::string>& bundles() const { return _bundles; }
    // Asset name and the index of its bundle, in table order.
    const std::vector<std::pair<std::string, uint32_t>>& assets() const { return _assets; }
    // The bundle that holds `assetName` (exact match), or null.
    const std::string* BundleOf(const std::string& assetName) const;
    // Where an asset is listed: its position in assets() and its bundle's in bundles().
    struct AssetPlace {
        uint32_t asset;
        uint32_t bundle;
    };
    // The asset's place (exact match), or null.
    const AssetPlace* Find(std::string_view assetName) const;
    // Per bundle, in table order (version 2; empty in version 1): its MD5 as 32 lower-case hex digits (""
    // when the table gives none) and the indices of the bundles it depends on.
    const std::vector<std::string>& md5s() const { return _md5s; }
    const std::vector<std::vector<uint32_t>>& dependencies() const { return _dependencies; }

private:
    std::vector<std::string> _bundles;
    std::vector<std::string> _md5s;
    std::vector<std::vector<uint32_t>> _dependencies;
    std::vector<std::pair<std::string, uint32_t>> _assets;
    // The name index, looked up once per kit load: open addressing over a power-of-two array at most half
    // full, each slot holding the place and part of the name's hash, so a look-up reads one slot and one
    // name (a node map chases three pointers and divides by a prime per step). Names are _assets' own.
    struct Slot {
        AssetPlace place;
        uint32_t tag = 0;  // hash bits the index does not use, with the low bit set; 0: empty
    };
    std::vector<Slot> _slots;
    static size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }
    static uint32_t TagOf(size_t hash) { return static_cast<uint32_t>(uint64_t(hash) >> 32) | 1u; }
    // Sizes the index for `count` names (before any is added).
    void Reserve(size_t count);
    // Adds the name of asset `place.asset` (already checked); false when the table lists it already.
    bool Index(std::string_view name, AssetPlace place);
};

// Builds a table; its bytes list bundles and assets in name order, so the same content gives the same bytes.
class ResourceTableWriter {
public:
    // Lists a bundle (also one that holds no asset). Throws std::invalid_argument, naming it, for a bundle
    // name that is not plain (engine/PlainName.h).
    void AddBundle(const std::string& bundleName);
    // Records that `bundleName` holds `assetName`, listing the bundle if needed. Throws
    // std::invalid_argument naming both for a bad asset name or an asset already recorded (the kit finds a
    // bundle by the asset name alone, so an asset name belongs to one bundle).
    void Add(const std::string& assetName, const std::string& bundleName);
    // The bundle's MD5 (32 hex digits, either case); lists the bundle. Throws std::invalid_argument
    // otherwise.
    void SetMd5(const std::string& bundleName, const std::string& md5Hex);
    // Records that `bundleName` needs `dependencyName` open beside it; lists both. A bundle does not depend
    // on itself (std::invalid_argument); cycles between bundles are allowed.
    void AddDependency(const std::string& bundleName, const std::string& dependencyName);
    // Version 1 when no bundle has a digest or a dependency, else version 2.
    std::string ToBytes() const;

private:
    std::vector<std::string> _bundles;
    std::unordered_map<std::string, std::string> _assetBundle;
    std::unordered_map<std::string, std::string> _md5;
    std::unordered_map<std::string, std::vector<std::string>> _deps;
};

}  // namespace Engine
