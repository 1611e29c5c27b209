// Shared checks and little-endian helpers of the asset bundle format.
#include "engine/AssetBundleFormat.h"

#include <nlohmann/json.hpp>

namespace Engine::BundleFormat {

namespace {
// Holds the rules that bundle reading and writing share, so that both accept the same names, kinds
// and payloads. The checks return a reason on failure and nothing on success. Bundle integers are
// little-endian, written by the Put functions and read by Reader, while sizes inside a PNG are
// big-endian and are assembled separately, from four bytes that the caller has already found to be
// present.
uint32_t BigEndian32(std::string_view b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
}  // namespace

// Relies on the kind numbers having no gaps from first to last; a kind added after Material needs
// this upper bound moved.
bool IsKnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(AssetKind::Text) && kind <= static_cast<uint8_t>(AssetKind::Material);
}

// Length counts bytes, not characters; the limit also keeps it within the table's 16-bit length
// field.
std::optional<std::string> CheckName(std::string_view name) {
    if (name.empty()) return "an asset name cannot be empty";
    if (name.size() > MaxNameLength) return "asset name longer than 1024 bytes";
    if (name.find('\0') != std::string_view::npos) return "asset name with a NUL byte";
    return std::nullopt;
}

// The outputs are left untouched on failure. The 24 bytes needed are 8 of signature, 4 of length,
// 4 of type and 4 each for width and height.
bool ReadPngSize(std::string_view png, uint32_t& width, uint32_t& height) {
    static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    // Signature, then the first chunk: length 13, type IHDR, width and height (big-endian).
    if (png.size() < 24 || png.substr(0, 8) != signature) return false;
    if (BigEndian32(png, 8) != 13 || png.substr(12, 4) != "IHDR") return false;
    width = BigEndian32(png, 16);
    height = BigEndian32(png, 20);
    return true;
}

std::optional<std::string> CheckPayload(AssetKind kind, std::string_view data, uint32_t width,
                                        uint32_t height) {
    if (kind == AssetKind::Texture) {
        uint32_t w = 0, h = 0;
        if (!ReadPngSize(data, w, h)) return "a texture must be a PNG file";
        if (w == 0 || h == 0 || w > MaxTextureSide || h > MaxTextureSide)
            return "texture size out of range (1 to 16384 pixels a side)";
        // The table repeats the size, so the two must agree.
        if (w != width || h != height) return "texture size differs from its PNG header";
        return std::nullopt;
    }
    if (width != 0 || height != 0) return "only textures have a size";
    if ((kind == AssetKind::ObjectTemplate || kind == AssetKind::Material) && !nlohmann::json::accept(data))
        return "an object template or material must be JSON text";
    return std::nullopt;
}

// Comparing with what is left, instead of adding n to the position, cannot overflow for a huge n.
// A failed read moves nothing.
bool Reader::Bytes(size_t n, std::string_view& out) {
    if (n > _bytes.size() - _pos) return false;
    out = _bytes.substr(_pos, n);
    _pos += n;
    return true;
}

void PutU8(std::string& out, uint8_t v) {
    out.push_back(static_cast<char>(v));
}
void PutU16(std::string& out, uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
// Lowest byte first: 258 is written as 2, 1, 0, 0.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace Engine::BundleFormat
