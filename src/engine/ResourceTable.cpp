// Reading and writing the resource kit's table: header, bundle names, then assets with their bundle index.
#include "engine/ResourceTable.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/AssetBundleFormat.h"
#include "engine/FileRead.h"
#include "engine/PlainName.h"

namespace Engine {
namespace F = ResourceTableFormat;
using BundleFormat::Reader;

// Parse and ResourceTableWriter::Add both apply this check, so the writer takes no asset name that
// the reader would refuse. The length counts bytes, not characters.
std::optional<std::string> F::CheckAssetName(std::string_view name) {
    if (name.empty()) return "an asset name cannot be empty";
    if (name.size() > MaxNameLength) return "asset name longer than 1024 bytes";
    if (name.find('\0') != std::string_view::npos) return "asset name with a NUL byte";
    if (name.find('/') != std::string_view::npos) return "asset name with a \"/\"";
    return std::nullopt;
}

namespace {
// Returns the empty result itself, so that Parse can report and leave in one statement; a null
// `error` drops the reason.
std::optional<ResourceTable> Refuse(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
}

bool ReadName(Reader& in, std::string_view& name) {
    uint16_t length = 0;
    return in.U16(length) && in.Bytes(length, name);
}
}  // namespace

// Reads front to back and returns at the first fault, so a caller gets a complete table or none.
// Names are copied into the table's own strings, which lets the result outlive `bytes`.
std::optional<ResourceTable> ResourceTable::Parse(std::string_view bytes, std::string* error) {
    Reader in(bytes);
    std::string_view magic;
    // Magic is an array without a terminating NUL, so the comparison has to give its size.
    if (!in.Bytes(sizeof F::Magic, magic) || magic != std::string_view(F::Magic, sizeof F::Magic))
        return Refuse(error, "not a resource table (bad magic)");
    uint16_t version = 0, flags = 0;
    uint32_t bundleCount = 0, assetCount = 0;
    if (!in.U16(version) || !in.U16(flags) || !in.U32(bundleCount) || !in.U32(assetCount))
        return Refuse(error, "truncated header");
    if (version != F::Version && version != F::VersionWithBundleFacts)
        return Refuse(error, "unknown version " + std::to_string(version));
    // With facts, the least a bundle can take grows from 3 bytes (a length of 2 and one of name)
    // to 21, adding 16 for the digest and 2 for the dependency count.
    const bool facts = version == F::VersionWithBundleFacts;
    if (flags != 0) return Refuse(error, "unknown flags");
    if (bundleCount > F::MaxBundles) return Refuse(error, "more than 1048576 bundles");
    if (assetCount > F::MaxAssets) return Refuse(error, "more than 16777216 assets");
    // Each bundle takes at least 3 bytes and each asset 7: counts the bytes cannot hold are refused
    // before anything is reserved for them.
    if ((uint64_t(bundleCount) * (facts ? 21 : 3) + uint64_t(assetCount) * 7) > bytes.size() - in.position())
        return Refuse(error, "truncated: the counts need more bytes than there are");

    ResourceTable table;
    table._bundles.reserve(bundleCount);
    // Serves only to find repeats during this call; table order is kept by _bundles.
    std::set<std::string_view> bundleNames;
    for (uint32_t i = 0; i < bundleCount; ++i) {
        std::string_view name;
        if (!ReadName(in, name)) return Refuse(error, "truncated bundle " + std::to_string(i));
        if (auto why = CheckPlainName(name))
            return Refuse(error, "bundle " + std::to_string(i) + ": " + *why);
        if (!bundleNames.insert(name).second)
            return Refuse(error, "bundle \"" + std::string(name) + "\" is listed twice");
        table._bundles.emplace_back(name);
        if (!facts) continue;
        std::string_view digest;
        uint16_t depCount = 0;
        if (!in.Bytes(16, digest) || !in.U16(depCount))
            return Refuse(error, "truncated bundle " + std::to_string(i));
        std::string hex;
        // Sixteen zero bytes mean that no digest was given. An empty string is still stored then,
        // which keeps md5s() in step with bundles().
        if (digest.find_first_not_of('\0') != std::string_view::npos) {
            static const char* digits = "0123456789abcdef";
            // The byte is read as unsigned so that the shift yields 0 to 15: 0xA7 becomes "a" and
            // "7".
            for (unsigned char c : digest) {
                hex.push_back(digits[c >> 4]);
                hex.push_back(digits[c & 15]);
            }
        }
        // Each index takes 4 bytes, so a count the rest cannot hold is refused before the indices
        // are read.
        if (uint64_t(depCount) * 4 > bytes.size() - in.position())
            return Refuse(error,
                          "truncated: bundle " + std::to_string(i) + "'s dependency count needs more bytes");
        table._md5s.push_back(std::move(hex));
        std::vector<uint32_t> deps;
        for (uint16_t d = 0; d < depCount; ++d) {
            uint32_t dep = 0;
            if (!in.U32(dep)) return Refuse(error, "truncated dependencies of bundle " + std::to_string(i));
            // Checked against the announced count and not the bundles read so far, because a
            // bundle may depend on one listed after it.
            if (dep >= bundleCount)
                return Refuse(error, "bundle \"" + std::string(name) + "\" depends on bundle " +
                                         std::to_string(dep) + " of " + std::to_string(bundleCount));
            if (dep == i) return Refuse(error, "bundle \"" + std::string(name) + "\" depends on itself");
            if (std::find(deps.begin(), deps.end(), dep) != deps.end())
                return Refuse(error, "bundle \"" + std::string(name) + "\" lists a dependency twice");
            deps.push_back(dep);
        }
        table._dependencies.push_back(std::move(deps));
    }
    table._assets.reserve(assetCount);
    // Must come before the first Index call: Index masks with the array's size and never grows it.
    table.Reserve(assetCount);
    for (uint32_t i = 0; i < assetCount; ++i) {
        uint32_t bundle = 0;
        std::string_view name;
        if (!in.U32(bundle) || !ReadName(in, name))
            return Refuse(error, "truncated asset " + std::to_string(i));
        if (auto why = F::CheckAssetName(name))
            return Refuse(error, "asset " + std::to_string(i) + ": " + *why);
        if (bundle >= bundleCount)
            return Refuse(error, "asset \"" + std::string(name) + "\" names bundle " +
                                     std::to_string(bundle) + " of " + std::to_string(bundleCount));
        // Index runs before the name is appended. The new slot refers to position i, which the
        // next append fills, while the search compares only with earlier assets, already in place.
        if (!table.Index(name, AssetPlace{i, bundle}))
            return Refuse(error, "asset \"" + std::string(name) + "\" is listed twice");
        table._assets.emplace_back(name, bundle);
    }
    if (in.position() != bytes.size()) return Refuse(error, "bytes after the last asset");
    return table;
}

// The file's bytes live only until this returns, which is enough because Parse keeps no view of
// them.
std::optional<ResourceTable> ResourceTable::LoadFromFile(const std::string& path, std::string* error) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return Refuse(error, "cannot read " + path);
    return Parse(*bytes, error);
}

// Finds the smallest power of two that is at least twice `count`: 3 names need 6 and get 8 slots.
// Starting at 2 leaves an empty slot even for a table without assets, so a search in it ends.
void ResourceTable::Reserve(size_t count) {
    size_t size = 2;
    while (size < 2 * count) size *= 2;
    _slots.assign(size, Slot{});
}

// Starts at the slot the hash's low bits choose and steps forward, wrapping at the end, to the
// first empty slot. Reserve left at least half of the slots free, so the loop ends.
bool ResourceTable::Index(std::string_view name, AssetPlace place) {
    const size_t hash = HashOf(name);
    const uint32_t tag = TagOf(hash);
    const size_t mask = _slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = _slots[i];
        if (slot.tag == 0) {
            slot = Slot{place, tag};
            return true;
        }
        // Equal tags do not prove equal names, so the name decides; a different tag spares the
        // string comparison.
        if (slot.tag == tag && _assets[slot.place.asset].first == name) return false;
    }
}

// The pointer leads into this table and is valid only as long as the table is.
const std::string* ResourceTable::BundleOf(const std::string& assetName) const {
    const AssetPlace* place = Find(assetName);
    return place ? &_bundles[place->bundle] : nullptr;
}

// Follows the same steps as Index, so the two must change together. Names are never removed, which
// is why an empty slot proves that the name is not listed.
const ResourceTable::AssetPlace* ResourceTable::Find(std::string_view assetName) const {
    if (_slots.empty()) return nullptr;  // a table made without Parse
    const size_t hash = HashOf(assetName);
    const uint32_t tag = TagOf(hash);
    const size_t mask = _slots.size() - 1;
    // At most half the slots are taken, so an empty one ends every search.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = _slots[i];
        if (slot.tag == 0) return nullptr;
        if (slot.tag == tag && _assets[slot.place.asset].first == assetName) return &slot.place;
    }
}

void ResourceTableWriter::AddBundle(const std::string& bundleName) {
    if (auto why = CheckPlainName(bundleName))
        throw std::invalid_argument("bundle \"" + bundleName + "\": " + *why);
    // Tested before the limit, so naming a listed bundle again is harmless even when the table is
    // full.
    if (std::find(_bundles.begin(), _bundles.end(), bundleName) != _bundles.end()) return;
    if (_bundles.size() >= F::MaxBundles)
        throw std::invalid_argument("a table lists at most 1048576 bundles");
    _bundles.push_back(bundleName);
}

// The asset is checked before the bundle is listed, so a refused asset adds no bundle, and it is
// recorded last, so a refused bundle name leaves no asset behind. Recording an asset twice throws
// even when the bundle is the same.
void ResourceTableWriter::Add(const std::string& assetName, const std::string& bundleName) {
    if (auto why = F::CheckAssetName(assetName))
        throw std::invalid_argument("asset \"" + assetName + "\" of bundle \"" + bundleName + "\": " + *why);
    auto it = _assetBundle.find(assetName);
    if (it != _assetBundle.end())
        throw std::invalid_argument("asset \"" + assetName + "\" is in bundle \"" + it->second +
                                    "\" and in bundle \"" + bundleName + "\"");
    if (_assetBundle.size() >= F::MaxAssets)
        throw std::invalid_argument("a table lists at most 16777216 assets");
    AddBundle(bundleName);
    _assetBundle.emplace(assetName, bundleName);
}

// The check here lets ToBytes convert the digits without meeting a bad one. A second call for the
// same bundle replaces the digest.
void ResourceTableWriter::SetMd5(const std::string& bundleName, const std::string& md5Hex) {
    if (md5Hex.size() != 32 || md5Hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::invalid_argument("bundle \"" + bundleName + "\": an MD5 is 32 hex digits");
    AddBundle(bundleName);
    _md5[bundleName] = md5Hex;
}

void ResourceTableWriter::AddDependency(const std::string& bundleName, const std::string& dependencyName) {
    if (bundleName == dependencyName)
        throw std::invalid_argument("bundle \"" + bundleName + "\" cannot depend on itself");
    // Both names are listed before the dependency is recorded, so ToBytes finds an index for each.
    // If the second name is refused, the first stays listed.
    AddBundle(bundleName);
    AddBundle(dependencyName);
    auto& deps = _deps[bundleName];
    if (std::find(deps.begin(), deps.end(), dependencyName) != deps.end()) return;
    // The limit comes from the format, which stores the count in 16 bits.
    if (deps.size() >= F::MaxDependencies)
        throw std::invalid_argument("bundle \"" + bundleName + "\" has more than 65535 dependencies");
    deps.push_back(dependencyName);
}

// Works on sorted copies, so neither the order of the calls nor that of the hash maps reaches the
// output, and the writer can be filled further afterwards.
std::string ResourceTableWriter::ToBytes() const {
    std::vector<std::string> bundles = _bundles;
    std::sort(bundles.begin(), bundles.end());
    // Indices are positions in the sorted list: after adding "b" and then "a", "a" is 0 and "b" is
    // 1, and an asset of "b" is written with 1.
    std::map<std::string, uint32_t> index;
    for (uint32_t i = 0; i < bundles.size(); ++i) index[bundles[i]] = i;
    std::map<std::string, std::string> assets(_assetBundle.begin(), _assetBundle.end());

    std::string out(F::Magic, sizeof F::Magic);
    // Holds for the whole table: one digest or dependency anywhere gives every bundle the longer
    // record.
    const bool facts = !_md5.empty() || !_deps.empty();
    BundleFormat::PutU16(out, facts ? F::VersionWithBundleFacts : F::Version);
    BundleFormat::PutU16(out, 0);
    BundleFormat::PutU32(out, static_cast<uint32_t>(bundles.size()));
    BundleFormat::PutU32(out, static_cast<uint32_t>(assets.size()));
    for (const std::string& bundle : bundles) {
        BundleFormat::PutU16(out, static_cast<uint16_t>(bundle.size()));
        out += bundle;
        if (!facts) continue;
        // Stays all zero for a bundle without a digest, which Parse turns back into an empty
        // string. Otherwise each pair of digits makes one byte, so "a7" is stored as 0xA7.
        std::string digest(16, '\0');
        if (auto m = _md5.find(bundle); m != _md5.end())
            for (size_t k = 0; k < 16; ++k)
                digest[k] = static_cast<char>(std::stoi(m->second.substr(2 * k, 2), nullptr, 16));
        out += digest;
        std::vector<uint32_t> deps;
        if (auto d = _deps.find(bundle); d != _deps.end())
            for (const std::string& dep : d->second) deps.push_back(index.at(dep));
        // Sorted by index, so the order of the AddDependency calls does not show in the bytes.
        std::sort(deps.begin(), deps.end());
        BundleFormat::PutU16(out, static_cast<uint16_t>(deps.size()));
        for (uint32_t dep : deps) BundleFormat::PutU32(out, dep);
    }
    // Add listed the bundle of each asset, so the look-up by at() finds it. Asset names are at
    // most 1024 bytes, so the 16-bit length holds them.
    for (const auto& [asset, bundle] : assets) {
        BundleFormat::PutU32(out, index.at(bundle));
        BundleFormat::PutU16(out, static_cast<uint16_t>(asset.size()));
        out += asset;
    }
    return out;
}

}  // namespace Engine
