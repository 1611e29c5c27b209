// MD5 through the engine's streaming digest (OpenSSL's EVP), the file read in large pieces.
#include "hotupdate/IMD5.h"

#include "engine/Md5Digest.h"

std::string IMD5::GetMD5(std::string_view bytes) {
    auto digest = Engine::Md5OfBytes(bytes.data(), bytes.size());
    return digest ? Engine::Md5Hex(*digest, true) : "";
}

std::string IMD5::GetFileMD5(const std::string& fileName) {
    auto digest = Engine::Md5OfFile(fileName);
    return digest ? Engine::Md5Hex(*digest, true) : "";
}
