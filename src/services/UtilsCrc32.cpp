// CRC-32: the default polynomial through zlib, any other through the table walk; and the CRC-framed buffer.
#include <zlib.h>

#include <array>
#include <string>

#include "services/Utils.h"

namespace Services {

namespace {

using Table = std::array<uint32_t, 256>;

// Entry i: i shifted right eight times, the polynomial XOR-ed in whenever the bit shifted out was 1.
Table MakeTable(uint32_t polynomial) {
    Table table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t entry = i;
        // Entry 128 shows the rule: seven shifts bring it down to 1, and the eighth shifts that 1
        // out and leaves the polynomial itself. Entry 0 stays 0.
        for (int bit = 0; bit < 8; ++bit) entry = (entry & 1) ? (entry >> 1) ^ polynomial : entry >> 1;
        table[i] = entry;
    }
    return table;
}

// The register's low byte XOR the data byte picks the entry, and the other 24 bits move down by
// eight. The seed is used as given, without a complement on entry; with no data the result is
// ~seed.
uint32_t TableWalk(const Table& table, const uint8_t* data, size_t size, uint32_t seed) {
    uint32_t crc = seed;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Crc(const uint8_t* data, size_t size, uint32_t seed, uint32_t polynomial) {
    // zlib complements the register on entry and on exit; the toolkit's register starts at the seed itself.
    if (polynomial == Utils::kDefaultPolynomial)
        return static_cast<uint32_t>(crc32_z(~seed & 0xFFFFFFFFu, data, size));
    // The table is rebuilt on every call, 256 entries of eight steps each, so many small buffers
    // with a custom polynomial pay that cost each time.
    return TableWalk(MakeTable(polynomial), data, size, seed);
}

// Bytes 78 56 34 12 give 0x12345678. Each is widened to unsigned first, so the shift by 24 cannot
// run into an int's sign bit.
uint32_t LittleUInt(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

uint32_t Utils::ComputeCrc32(std::span<const uint8_t> buffer, uint32_t seed, uint32_t polynomial) {
    return Crc(buffer.data(), buffer.size(), seed, polynomial);
}

uint32_t Utils::ComputeCrc32(std::span<const uint8_t> buffer, int offset, uint32_t seed,
                             uint32_t polynomial) {
    // An offset equal to the size is allowed and selects an empty range.
    if (offset < 0 || static_cast<size_t>(offset) > buffer.size())
        throw ArgumentError("The offset " + std::to_string(offset) + " is outside the buffer of " +
                            std::to_string(buffer.size()) + " bytes.");
    return Crc(buffer.data() + offset, buffer.size() - static_cast<size_t>(offset), seed, polynomial);
}

uint32_t Utils::ComputeCrc32(std::span<const uint8_t> buffer, int offset, int length, uint32_t seed,
                             uint32_t polynomial) {
    // The length is compared with what remains after the offset, which avoids a sum that could
    // overflow an int. The offset test must come first, or the subtraction could wrap. With 10
    // bytes, offset 8 and length 3, 3 exceeds the remaining 2 and throws.
    if (offset < 0 || length < 0 || static_cast<size_t>(offset) > buffer.size() ||
        static_cast<size_t>(length) > buffer.size() - static_cast<size_t>(offset))
        throw ArgumentError("The range of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
                            " is outside the buffer of " + std::to_string(buffer.size()) + " bytes.");
    return Crc(buffer.data() + offset, static_cast<size_t>(length), seed, polynomial);
}

bool Utils::CheckCrc32(std::span<const uint8_t> buffer) {
    int position = 0;
    return CheckCrc32(buffer, position);
}

bool Utils::CheckCrc32(std::span<const uint8_t> buffer, int& position) {
    // Reset first, so a short buffer does not leave the caller's old value behind.
    position = 0;
    if (buffer.size() < 8) return false;
    uint32_t seed = LittleUInt(buffer.data());
    uint32_t expected = LittleUInt(buffer.data() + 4);
    // Set before the comparison, so a mismatch also leaves 8. Callers must go by the returned
    // bool, not the position.
    position = 8;
    return Crc(buffer.data() + 8, buffer.size() - 8, seed, kDefaultPolynomial) == expected;
}

}  // namespace Services
