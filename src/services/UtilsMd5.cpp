// The toolkit's MD5 text digests, through the engine's streaming digest (the hot update's upper-case file
// digest shares it).
#include "engine/Md5Digest.h"
#include "services/Utils.h"

namespace Services {

std::string Utils::GetMd5(const std::string& path) {
    auto digest = Engine::Md5OfFile(path);
    if (!digest) throw IOError("Cannot read the file " + path + " to its end.");
    return Engine::Md5Hex(*digest, false);
}

std::string Utils::GetMd5(std::span<const uint8_t> bytes) {
    auto digest = Engine::Md5OfBytes(bytes.data(), bytes.size());
    if (!digest) throw CryptographicError("The MD5 digest is unavailable.");
    return Engine::Md5Hex(*digest, false);
}

}  // namespace Services
