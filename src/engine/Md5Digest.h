// MD5 digests through OpenSSL's EVP, one context per call; a file streams through in large reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Engine {

using Md5Digest = std::array<uint8_t, 16>;

// The digest of `size` bytes at `data`; nothing only when OpenSSL refuses.
std::optional<Md5Digest> Md5OfBytes(const void* data, size_t size);
// The digest of the whole file; nothing when it cannot be opened or read to its end (a folder, a read error).
std::optional<Md5Digest> Md5OfFile(const std::string& path);
// The 32 hexadecimal digits of the digest, in upper or lower case.
std::string Md5Hex(const Md5Digest& digest, bool upperCase);

}  // namespace Engine
