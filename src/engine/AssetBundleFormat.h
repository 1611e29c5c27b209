// The asset bundle byte layout (docs/bundle-format.md): constants, limits, checks shared by both sides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Asset.h"

namespace Engine::BundleFormat {

inline constexpr char Magic[8] = {'V', 'B', 'N', 'D', 'L', '\r', '\n', '\x1a'};
inline constexpr uint16_t Version = 1;
inline constexpr size_t HeaderSize = 24;      // magic, version, flags, asset count, table size
inline constexpr size_t EntryFixedSize = 28;  // kind, reserved, name length, width, height, offset, size
inline constexpr uint32_t MaxAssets = 1u << 20;
inline constexpr size_t MaxNameLength = 1024;
inline constexpr uint32_t MaxTextureSide = 16384;

// Null when the name may be used; otherwise why not.
std::optional<std::string> CheckName(std::string_view name);
// Null when the payload fits its kind (textures: a PNG whose header gives width x height; JSON kinds:
// valid JSON; other kinds: a zero size); otherwise why not.
std::optional<std::string> CheckPayload(AssetKind kind, std::string_view data, uint32_t width,
                                        uint32_t height);
// Width and height from a PNG file's header chunk; false when the bytes do not start like a PNG file.
bool ReadPngSize(std::string_view png, uint32_t& width, uint32_t& height);
bool IsKnownKind(uint8_t kind);

// Little-endian integers, read with bounds checks.
class Reader {
public:
    explicit Reader(std::string_view bytes) : _bytes(bytes) {}
    bool U8(uint8_t& v) { return Fixed(v); }
    bool U16(uint16_t& v) { return Fixed(v); }
    bool U32(uint32_t& v) { return Fixed(v); }
    bool U64(uint64_t& v) { return Fixed(v); }
    bool Bytes(size_t n, std::string_view& out);
    size_t position() const { return _pos; }

private:
    template <class T>
    bool Fixed(T& v) {
        if (sizeof(T) > _bytes.size() - _pos) return false;
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t(uint8_t(_bytes[_pos + i])) << (8 * i);
        v = static_cast<T>(value);
        _pos += sizeof(T);
        return true;
    }
    std::string_view _bytes;
    size_t _pos = 0;
};

void PutU8(std::string& out, uint8_t v);
void PutU16(std::string& out, uint16_t v);
void PutU32(std::string& out, uint32_t v);
void PutU64(std::string& out, uint64_t v);

}  // namespace Engine::BundleFormat
