// The toolkit's AES-CBC with PKCS#7 padding through OpenSSL's EVP, one cipher context per call.
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <string>

#include "services/Utils.h"

namespace Services {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

constexpr size_t kBlock = 16;
// EVP counts in int: larger inputs go through in pieces of whole blocks.
constexpr size_t kPiece = size_t{1} << 30;

const EVP_CIPHER* CbcCipher(std::span<const uint8_t> key, std::span<const uint8_t> iv) {
    if (iv.size() != kBlock)
        throw ArgumentError("The IV is " + std::to_string(iv.size()) + " bytes; AES-CBC takes 16.");
    switch (key.size()) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            throw ArgumentError("The key is " + std::to_string(key.size()) +
                                " bytes; AES takes 16, 24 or 32.");
    }
}

// Runs the whole input through one fresh context into output that is written but never zero-filled first.
// Nothing on failure (OpenSSL's error queue is cleared, so no reason leaks to a later caller).
bool Run(bool encrypt, std::span<const uint8_t> in, std::span<const uint8_t> key, std::span<const uint8_t> iv,
         Bytes& out) {
    const EVP_CIPHER* cipher = CbcCipher(key, iv);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    bool ok =
        ctx && EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1;
    // Room for the padding block; decryption writes at most the input's size.
    out.resize(in.size() + kBlock);
    size_t written = 0;
    for (size_t pos = 0; ok && pos < in.size();) {
        size_t take = std::min(kPiece, in.size() - pos);
        int n = 0;
        ok = EVP_CipherUpdate(ctx.get(), out.data() + written, &n, in.data() + pos, static_cast<int>(take)) ==
             1;
        written += static_cast<size_t>(n);
        pos += take;
    }
    int n = 0;
    ok = ok && EVP_CipherFinal_ex(ctx.get(), out.data() + written, &n) == 1;
    if (!ok) {
        ERR_clear_error();
        return false;
    }
    out.resize(written + static_cast<size_t>(n));
    return true;
}

}  // namespace

Bytes Utils::EncryptByAes(std::span<const uint8_t> src, std::span<const uint8_t> key,
                          std::span<const uint8_t> iv) {
    if (src.empty()) throw ArgumentNullError("src");
    if (key.empty()) throw ArgumentNullError("key");
    if (iv.empty()) throw ArgumentNullError("iv");
    Bytes out;
    if (!Run(true, src, key, iv, out)) throw CryptographicError("The data could not be encrypted.");
    return out;
}

Bytes Utils::DecryptByAes(std::span<const uint8_t> encrypted, std::span<const uint8_t> key,
                          std::span<const uint8_t> iv) {
    if (encrypted.empty()) throw ArgumentNullError("encrypted");
    if (key.empty()) throw ArgumentNullError("key");
    if (iv.empty()) throw ArgumentNullError("iv");
    CbcCipher(key, iv);  // argument errors first, before anything is decrypted
    Bytes out;
    // A length that is no whole number of blocks, a wrong key and bad padding all end here, alike.
    if (encrypted.size() % kBlock != 0 || !Run(false, encrypted, key, iv, out))
        throw CryptographicError("The data could not be decrypted.");
    return out;
}

}  // namespace Services
