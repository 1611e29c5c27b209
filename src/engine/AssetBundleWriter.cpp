// Bundle writing: header, the table of entries, then each asset's bytes in the order they were added.
#include "engine/AssetBundleWriter.h"

#include <stdexcept>

#include "engine/AssetBundleFormat.h"
#include "engine/AtomicFile.h"

namespace Engine {
namespace F = BundleFormat;

// Collects checked assets in memory and lays them out as one bundle. The typed methods pass
// through Add, which stores nothing until each check has passed, since a failed one throws; an
// asset that was refused leaves the writer usable. ToBytes then relies on those checks and only
// computes sizes and offsets, and WriteFile hands its result to the atomic file writer.
void AssetBundleWriter::Add(const std::string& name, AssetKind kind, std::string_view data) {
    auto fail = [&](const std::string& why) {
        throw std::invalid_argument("asset \"" + name + "\": " + why);
    };
    if (!F::IsKnownKind(static_cast<uint8_t>(kind))) fail("unknown kind");
    if (auto why = F::CheckName(name)) fail(*why);
    if (_names.count(name)) fail("the name is already used in this bundle");
    if (_assets.size() >= F::MaxAssets) fail("a bundle holds at most 1048576 assets");
    uint32_t width = 0, height = 0;
    // The result can be ignored: for bytes that are not a PNG the size stays 0 by 0, and
    // CheckPayload then refuses them with its reason.
    if (kind == AssetKind::Texture) F::ReadPngSize(data, width, height);
    if (auto why = F::CheckPayload(kind, data, width, height)) fail(*why);
    _names.insert(name);
    _assets.push_back(Pending{name, kind, width, height, std::string(data)});
}

void AssetBundleWriter::AddText(const std::string& name, std::string_view text) {
    Add(name, AssetKind::Text, text);
}
void AssetBundleWriter::AddBytes(const std::string& name, std::string_view bytes) {
    Add(name, AssetKind::Bytes, bytes);
}
void AssetBundleWriter::AddTexture(const std::string& name, std::string_view png) {
    Add(name, AssetKind::Texture, png);
}
void AssetBundleWriter::AddAudioClip(const std::string& name, std::string_view encoded) {
    Add(name, AssetKind::AudioClip, encoded);
}
void AssetBundleWriter::AddObjectTemplate(const std::string& name, std::string_view json) {
    Add(name, AssetKind::ObjectTemplate, json);
}
void AssetBundleWriter::AddMaterial(const std::string& name, std::string_view json) {
    Add(name, AssetKind::Material, json);
}

// Changes nothing in the writer, so more assets can be added and the bytes built again. With no
// assets the result is the 24-byte header alone.
std::string AssetBundleWriter::ToBytes() const {
    uint64_t tableSize = 0;
    for (const Pending& a : _assets) tableSize += F::EntryFixedSize + a.name.size();
    std::string out(F::Magic, sizeof F::Magic);
    F::PutU16(out, F::Version);
    F::PutU16(out, 0);  // flags
    F::PutU32(out, static_cast<uint32_t>(_assets.size()));
    F::PutU64(out, tableSize);
    // Offsets count from the start of the bundle. One asset named "a" holding "hi" has a table of
    // 28 + 1 = 29 bytes, so its data starts at 24 + 29 = 53 and the bundle is 55 bytes long.
    uint64_t offset = F::HeaderSize + tableSize;
    for (const Pending& a : _assets) {
        F::PutU8(out, static_cast<uint8_t>(a.kind));
        F::PutU8(out, 0);  // reserved
        // The cast loses nothing, as Add refuses names above 1024 bytes.
        F::PutU16(out, static_cast<uint16_t>(a.name.size()));
        F::PutU32(out, a.width);
        F::PutU32(out, a.height);
        F::PutU64(out, offset);
        F::PutU64(out, a.data.size());
        out += a.name;
        offset += a.data.size();
    }
    // Must run in the same order as the table loop, which already fixed each offset by adding up
    // the sizes.
    for (const Pending& a : _assets) out += a.data;
    return out;
}

bool AssetBundleWriter::WriteFile(const std::string& path, std::string* error) const {
    return WriteFileAtomically(path, ToBytes(), error);
}

}  // namespace Engine
