// The toolkit's RSA with PKCS#1 v1.5 padding: the key built by EVP_PKEY_fromdata from its parameter set.
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>
#include <vector>

#include "services/Utils.h"

namespace Services {

namespace {

// Encrypts and decrypts short messages with RSA through OpenSSL's EVP interface. Each call builds
// its own key: MakeKey checks the parameter set, turns its byte strings into big numbers, packs
// them into an OpenSSL parameter array and imports that as a key. The public methods then open a
// context on the key, set the padding, run the operation and trim the output to its real length.
// Nothing is cached between calls, and the OpenSSL objects are held by owning pointers, so an
// exception at any step frees them.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
    // BN_clear_free wipes the number before freeing it, which matters because D, P, Q and the CRT
    // values pass through here.
    void operator()(BIGNUM* p) const { BN_clear_free(p); }
};
// The pointer's type selects the matching overload in Free. unique_ptr does not call the deleter
// for null, so a failed allocation needs no special case.
template <class T>
using Owned = std::unique_ptr<T, Free>;

// PKCS#1 v1.5 spends two leading bytes, at least eight random non-zero bytes and a zero separator.
// A 2048-bit key has a 256-byte modulus and so carries at most 245 bytes of data.
constexpr size_t kPkcs1Overhead = 11;

// The key of the parameter set, or an ArgumentError when it does not form one. `forDecryption` asks for the
// private exponent and, with it, the CRT parts all or none.
Owned<EVP_PKEY> MakeKey(const RSAParameters& key, bool forDecryption) {
    if (key.Modulus.empty()) throw ArgumentNullError("Modulus");
    if (key.Exponent.empty()) throw ArgumentNullError("Exponent");
    // Part refers to the caller's bytes without copying them, which holds because the list does
    // not outlive MakeKey's argument.
    struct Part {
        const char* name;
        const Bytes& value;
    };
    std::vector<Part> parts{{OSSL_PKEY_PARAM_RSA_N, key.Modulus}, {OSSL_PKEY_PARAM_RSA_E, key.Exponent}};
    if (forDecryption) {
        if (key.D.empty()) throw ArgumentNullError("D");
        parts.push_back({OSSL_PKEY_PARAM_RSA_D, key.D});
        const Bytes* crt[] = {&key.P, &key.Q, &key.DP, &key.DQ, &key.InverseQ};
        size_t given = 0;
        for (const Bytes* b : crt) given += b->empty() ? 0 : 1;
        // A partial set is refused here with its own message: P and Q alone count as 2 and throw.
        if (given != 0 && given != 5)
            throw ArgumentError("P, Q, DP, DQ and InverseQ are given all together or not at all.");
        if (given == 5) {
            parts.push_back({OSSL_PKEY_PARAM_RSA_FACTOR1, key.P});
            parts.push_back({OSSL_PKEY_PARAM_RSA_FACTOR2, key.Q});
            parts.push_back({OSSL_PKEY_PARAM_RSA_EXPONENT1, key.DP});
            parts.push_back({OSSL_PKEY_PARAM_RSA_EXPONENT2, key.DQ});
            parts.push_back({OSSL_PKEY_PARAM_RSA_COEFFICIENT1, key.InverseQ});
        }
    }
    const ArgumentError unusable("The parameters do not form a usable RSA key.");
    Owned<OSSL_PARAM_BLD> builder(OSSL_PARAM_BLD_new());
    if (!builder) throw unusable;
    // The builder keeps pointers to the numbers until its parameters are made.
    std::vector<Owned<BIGNUM>> numbers;
    for (const Part& part : parts) {
        // BN_bin2bn reads big-endian bytes, the order RSAParameters holds them in.
        numbers.emplace_back(BN_bin2bn(part.value.data(), static_cast<int>(part.value.size()), nullptr));
        if (!numbers.back() || OSSL_PARAM_BLD_push_BN(builder.get(), part.name, numbers.back().get()) != 1)
            throw unusable;
    }
    // The finished array has its own copy of the numbers, so the import below no longer depends on
    // the builder.
    Owned<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(builder.get()));
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* made = nullptr;
    // The selection must match the parts pushed above: a key pair when D is present, otherwise the
    // public half.
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &made, forDecryption ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY,
                          params.get()) != 1) {
        ERR_clear_error();
        throw unusable;
    }
    // Ownership of the raw key passes to the caller only here, after the import has succeeded.
    return Owned<EVP_PKEY>(made);
}

}  // namespace

// Only Modulus and Exponent are used; private parts in the key are ignored.
Bytes Utils::EncryptByRSA(std::span<const uint8_t> data, const RSAParameters& key) {
    Owned<EVP_PKEY> pkey = MakeKey(key, false);
    const auto size = static_cast<size_t>(EVP_PKEY_get_size(pkey.get()));
    // The first test guards the unsigned subtraction, which would wrap to a huge limit for a
    // modulus under 11 bytes.
    if (size < kPkcs1Overhead || data.size() > size - kPkcs1Overhead)
        throw ArgumentError("RSA with this key encrypts at most " +
                            std::to_string(size < kPkcs1Overhead ? 0 : size - kPkcs1Overhead) +
                            " bytes, not " + std::to_string(data.size()) + ".");
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
    Bytes out(size);
    // In and out: the buffer's capacity on entry, the bytes produced on return.
    size_t written = out.size();
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), out.data(), &written, data.data(), data.size()) != 1) {
        ERR_clear_error();
        throw CryptographicError("The data could not be encrypted.");
    }
    out.resize(written);
    return out;
}

Bytes Utils::DecryptByRSA(std::span<const uint8_t> data, const RSAParameters& key) {
    Owned<EVP_PKEY> pkey = MakeKey(key, true);
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey.get(), nullptr));
    // The plaintext's length is unknown until the padding is removed, so the buffer takes the
    // modulus size and is cut down afterwards. Faults in the key itself have already been thrown
    // by MakeKey as argument errors.
    Bytes out(static_cast<size_t>(EVP_PKEY_get_size(pkey.get())));
    size_t written = out.size();
    // A wrong length, a wrong key and bad padding all end here, alike.
    if (data.empty() || !ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_decrypt(ctx.get(), out.data(), &written, data.data(), data.size()) != 1) {
        ERR_clear_error();
        throw CryptographicError("The data could not be decrypted.");
    }
    out.resize(written);
    return out;
}

}  // namespace Services
