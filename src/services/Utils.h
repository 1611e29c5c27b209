// Services::Utils: the binary toolkit: byte swaps, a little-endian stream codec, CRC-32 and CRC-framed
// buffers, fixed point, MD5 text digests, AES-CBC and RSA wrappers. No key is built in: callers supply every
// key.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <span>
#include <sstream>
#include <string>

#include "engine/Math.h"
#include "services/ToolkitBytes.h"
#include "services/ToolkitErrors.h"

namespace Services {

// An RSA key as its standard parameter set, each a big-endian unsigned integer. Encryption needs Modulus and
// Exponent; decryption also D, and either all of P, Q, DP, DQ, InverseQ or none of them.
struct RSAParameters {
    Bytes Modulus, Exponent, D, P, Q, DP, DQ, InverseQ;
};

class Utils {
public:
    static constexpr uint32_t kDefaultPolynomial = 0xEDB88320u;  // the reflected CRC-32 polynomial
    static constexpr uint32_t kDefaultSeed = 0xFFFFFFFFu;

    // Byte swaps: the whole value's byte order reversed.
    static uint16_t ByteSwap(uint16_t value);
    static uint32_t ByteSwap(uint32_t value);
    static uint64_t ByteSwap(uint64_t value);

    // The stream codec: little-endian values. A missing stream is an ArgumentNullError ("stream"); a reader
    // whose stream ends early raises EndOfStreamError; a writer whose stream refuses the bytes raises
    // IOError.
    static void WriteBoolean(std::ostream* stream, bool value);
    static bool ReadBoolean(std::istream* stream);  // any non-zero byte is true
    static void WriteChar(std::ostream* stream, char16_t value);
    static char16_t ReadChar(std::istream* stream);
    static void WriteUShort(std::ostream* stream, uint16_t value);
    static uint16_t ReadUShort(std::istream* stream);
    static void WriteShort(std::ostream* stream, int16_t value);
    static int16_t ReadShort(std::istream* stream);
    static void WriteUInt(std::ostream* stream, uint32_t value);
    static uint32_t ReadUInt(std::istream* stream);
    static void WriteInt(std::ostream* stream, int32_t value);
    static int32_t ReadInt(std::istream* stream);
    static void WriteULong(std::ostream* stream, uint64_t value);
    static uint64_t ReadULong(std::istream* stream);
    static void WriteLong(std::ostream* stream, int64_t value);
    static int64_t ReadLong(std::istream* stream);
    static void WriteFloat(std::ostream* stream, float value);
    static float ReadFloat(std::istream* stream);
    static void WriteDouble(std::ostream* stream, double value);
    static double ReadDouble(std::istream* stream);
    // A boolean, then the float only when the value is greater than 0; reading false yields 0.
    static void WriteFloatIfLargerThanZero(std::ostream* stream, float value);
    static float ReadFloatIfLargerThanZero(std::istream* stream);
    // The UTF-8 byte count as a 32-bit int, then the bytes. A negative count is InvalidDataError and a count
    // past the stream's end EndOfStreamError, both before the string is allocated.
    static void WriteString(std::ostream* stream, const std::string& value);
    static std::string ReadString(std::istream* stream);
    // Alpha, blue, green, red: a channel of exactly 1 is false alone, any other value true and the float.
    static void WriteColor(std::ostream* stream, const Engine::Color& value);
    static Engine::Color ReadColor(std::istream* stream);
    static void WriteVector3(std::ostream* stream, const Engine::Vector3& value);
    static Engine::Vector3 ReadVector3(std::istream* stream);
    // Every byte the source holds, wherever its read position stands.
    static void WriteBuffer(std::ostream* stream, const std::stringstream* source);

    // CRC-32 of buffer[offset, offset + length) (by default to the end), with the register starting at the
    // seed and complemented at the end. A range outside the buffer is an ArgumentError.
    static uint32_t ComputeCrc32(std::span<const uint8_t> buffer, uint32_t seed = kDefaultSeed,
                                 uint32_t polynomial = kDefaultPolynomial);
    static uint32_t ComputeCrc32(std::span<const uint8_t> buffer, int offset, uint32_t seed,
                                 uint32_t polynomial);
    static uint32_t ComputeCrc32(std::span<const uint8_t> buffer, int offset, int length, uint32_t seed,
                                 uint32_t polynomial);
    // A CRC-framed buffer: the seed (bytes 0-3), the expected CRC (4-7), both little-endian, then the
    // payload, whose CRC with that seed and the default polynomial must equal the expected one. Under 8 bytes
    // is false. `position` ends at 8, the first payload byte (0 when the buffer is shorter).
    static bool CheckCrc32(std::span<const uint8_t> buffer);
    static bool CheckCrc32(std::span<const uint8_t> buffer, int& position);

    // MD5 as 32 lower-case hexadecimal digits. The file form streams the file; one it cannot read to its end
    // is an IOError.
    static std::string GetMd5(const std::string& path);
    static std::string GetMd5(std::span<const uint8_t> bytes);

    // (value - min) / precision in single precision, rounded to nearest, ties to even. A result below -0.5 or
    // not below 4294967295.5, a NaN and a zero precision are OverflowError.
    static uint32_t Float2Fixed(float value, float min, float precision);
    // n * precision + min in single precision.
    static float Fixed2Float(uint32_t n, float min, float precision);

    // AES in CBC mode with PKCS#7 padding; the key's length (16, 24 or 32 bytes) picks the variant, the IV is
    // 16 bytes. Empty arguments are ArgumentNullError ("src" / "encrypted", "key", "iv"), other sizes
    // ArgumentError. Every failed decryption is one and the same CryptographicError.
    static Bytes EncryptByAes(std::span<const uint8_t> src, std::span<const uint8_t> key,
                              std::span<const uint8_t> iv);
    static Bytes DecryptByAes(std::span<const uint8_t> encrypted, std::span<const uint8_t> key,
                              std::span<const uint8_t> iv);

    // RSA with PKCS#1 v1.5 padding. Data longer than the modulus size less 11 bytes is an ArgumentError;
    // every failed decryption is one and the same CryptographicError.
    static Bytes EncryptByRSA(std::span<const uint8_t> data, const RSAParameters& key);
    static Bytes DecryptByRSA(std::span<const uint8_t> data, const RSAParameters& key);
};

}  // namespace Services
