// The toolkit's CRC-32 (zlib for the default polynomial, the table walk for others) and CRC-framed buffers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "HexBytes.h"
#include "services/Utils.h"

using Services::Utils;
using ToolkitTest::AsBytes;

namespace {

// Holds ComputeCrc32 to published check values and to Reference, a slow computation that shares no
// code with it. Framed builds the layout CheckCrc32 reads: four bytes of seed, four of expected
// CRC, then the payload. The seed is the raw starting register and the result is the complement of
// the final one; continuing a computation and the empty-payload frames both rest on that rule.
// Range and frame tests then probe the edges of the buffer.
constexpr uint32_t kCastagnoli = 0x82F63B78u;  // CRC-32C, reflected

// Bit by bit, as the algorithm is written: the register starts at the seed and is complemented at the end.
uint32_t Reference(std::span<const uint8_t> bytes, uint32_t seed, uint32_t polynomial) {
    // The seed isn't complemented here; a caller wanting the usual CRC-32 passes all ones.
    uint32_t crc = seed;
    for (uint8_t b : bytes) {
        // The byte enters at the low end because the polynomials are in reflected form, which is
        // also why the loop below shifts right.
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ polynomial : crc >> 1;
    }
    // With no bytes the register is still the seed, so a seed of 0xFFFFFFFF gives 0 and a seed of
    // 0 gives 0xFFFFFFFF.
    return ~crc;
}

std::vector<uint8_t> Framed(uint32_t seed, uint32_t expected, std::string_view payload) {
    std::vector<uint8_t> out;
    // The low byte goes first: 0x12345678 is stored as 78 56 34 12. The seed must come before the
    // expected CRC.
    for (uint32_t v : {seed, expected})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace

TEST(UtilsCrc32, KnownAnswers) {
    EXPECT_EQ(Utils::ComputeCrc32(AsBytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Utils::ComputeCrc32(AsBytes("123456789"), Utils::kDefaultSeed, kCastagnoli), 0xE3069283u);
    EXPECT_EQ(Utils::ComputeCrc32(AsBytes("")), 0u);
    // With a zero seed the empty range is the complement of the register.
    EXPECT_EQ(Utils::ComputeCrc32(AsBytes(""), 0, Utils::kDefaultPolynomial), 0xFFFFFFFFu);
}

TEST(UtilsCrc32, MatchesTheBitwiseAlgorithmForAnySeedAndPolynomial) {
    // A fixed generator seed repeats the same data, seeds and sizes on every run, so a failure can
    // be reproduced.
    std::mt19937 random(12);
    std::vector<uint8_t> data(3000);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    for (uint32_t polynomial : {Utils::kDefaultPolynomial, kCastagnoli, 0xEB31D82Eu}) {
        for (int round = 0; round < 20; ++round) {
            uint32_t seed = round == 0 ? Utils::kDefaultSeed : static_cast<uint32_t>(random());
            // Sizes run from 0 to 2999, so lengths that aren't a multiple of any block size get
            // covered.
            size_t size = random() % data.size();
            std::span<const uint8_t> range(data.data(), size);
            EXPECT_EQ(Utils::ComputeCrc32(range, seed, polynomial), Reference(range, seed, polynomial))
                << std::hex << polynomial << " seed " << seed << " size " << std::dec << size;
        }
    }
}

TEST(UtilsCrc32, AComputationContinuesFromTheComplementOfTheLastResult) {
    std::string_view text = "The quick brown fox jumps over the lazy dog";
    for (uint32_t polynomial : {Utils::kDefaultPolynomial, kCastagnoli}) {
        uint32_t whole = Utils::ComputeCrc32(AsBytes(text), Utils::kDefaultSeed, polynomial);
        // The split falls after the first 10 bytes, "The quick ".
        uint32_t first = Utils::ComputeCrc32(AsBytes(text.substr(0, 10)), Utils::kDefaultSeed, polynomial);
        // A result is the complemented register, so ~first restores the register as it stood after
        // byte 10. Passing first itself would start from the wrong state.
        EXPECT_EQ(Utils::ComputeCrc32(AsBytes(text.substr(10)), ~first, polynomial), whole);
    }
    EXPECT_EQ(Utils::ComputeCrc32(AsBytes(text)), 0x414FA339u);
}

TEST(UtilsCrc32, RangesSelectTheBytesAndOutsideTheBufferAreArgumentErrors) {
    // 13 bytes: the digits start at offset 2 and end before offset 11, where the two y's begin.
    auto bytes = AsBytes("xx123456789yy");
    const uint32_t seed = Utils::kDefaultSeed, poly = Utils::kDefaultPolynomial;
    EXPECT_EQ(Utils::ComputeCrc32(bytes, 2, 9, seed, poly), 0xCBF43926u);
    // Without a length the range runs to the end of the buffer.
    EXPECT_EQ(Utils::ComputeCrc32(bytes, 11, seed, poly), Utils::ComputeCrc32(AsBytes("yy")));
    EXPECT_EQ(Utils::ComputeCrc32(bytes, 13, seed, poly), 0u);  // the empty range at the end
    EXPECT_EQ(Utils::ComputeCrc32(bytes, 13, 0, seed, poly), 0u);
    struct Range {
        int offset, length;
    };
    // Offset 5 with length 9 ends at 14, one past the 13 bytes. In the last pair the sum doesn't
    // fit an int, so a check that added them as ints could wrap around and miss it.
    for (Range r : {Range{-1, 1}, Range{0, -1}, Range{14, 0}, Range{0, 14}, Range{13, 1}, Range{5, 9},
                    Range{2147483647, 2147483647}}) {
        EXPECT_THROW(Utils::ComputeCrc32(bytes, r.offset, r.length, seed, poly), Services::ArgumentError)
            << r.offset << "+" << r.length;
        // The bounds must hold for another polynomial as well, not just the default one.
        EXPECT_THROW(Utils::ComputeCrc32(bytes, r.offset, r.length, seed, kCastagnoli),
                     Services::ArgumentError);
    }
    EXPECT_THROW(Utils::ComputeCrc32(bytes, -1, seed, poly), Services::ArgumentError);
    // Offset 14 is refused while 13 is allowed above: the end itself is a valid start for an empty
    // range.
    EXPECT_THROW(Utils::ComputeCrc32(bytes, 14, seed, poly), Services::ArgumentError);
}

TEST(UtilsCrc32, AFramedBufferPassesOnlyWithTheCrcOfItsPayload) {
    const uint32_t seed = 0x12345678u;
    const std::string payload = "payload bytes";
    const uint32_t crc = Utils::ComputeCrc32(AsBytes(payload), seed, Utils::kDefaultPolynomial);
    auto good = Framed(seed, crc, payload);
    // A starting value the check would not produce, so the 8 below must have been set by the call.
    int position = -1;
    EXPECT_TRUE(Utils::CheckCrc32(good, position));
    // Position lands on the first payload byte, after the two four-byte header fields.
    EXPECT_EQ(position, 8);

    for (size_t i = 0; i < good.size(); ++i) {
        // A fresh copy each time, so exactly one byte differs from the good frame.
        auto bad = good;
        bad[i] ^= 0x01;  // any flipped bit, in the seed, the CRC or the payload
        EXPECT_FALSE(Utils::CheckCrc32(bad)) << i;
    }
    // The payload's CRC under another seed does not pass.
    EXPECT_FALSE(Utils::CheckCrc32(Framed(seed + 1, crc, payload)));
}

TEST(UtilsCrc32, AnEightByteFramePassesWhenItsCrcIsTheComplementOfItsSeed) {
    // An empty payload leaves the register at the seed, so the right CRC is ~seed; for seed 1 that
    // is 0xFFFFFFFE. A value never equals its own complement, so the second check must fail for
    // every seed.
    for (uint32_t seed : {0u, 1u, 0xFFFFFFFFu, 0xA5A5A5A5u}) {
        EXPECT_TRUE(Utils::CheckCrc32(Framed(seed, ~seed, ""))) << seed;
        EXPECT_FALSE(Utils::CheckCrc32(Framed(seed, seed, ""))) << seed;
    }
}

TEST(UtilsCrc32, ABufferUnderEightBytesIsFalse) {
    // At its full eight bytes this frame would pass, so the missing length is the only reason for
    // a false result.
    const std::vector<uint8_t> full = Framed(0, 0xFFFFFFFFu, "");
    for (size_t size = 0; size < 8; ++size) {
        int position = -1;
        EXPECT_FALSE(Utils::CheckCrc32(std::span(full.data(), size), position)) << size;
        // Position goes from -1 to 0, so it is also set when the frame is refused.
        EXPECT_EQ(position, 0) << size;
    }
}
