// The toolkit's AES-CBC with PKCS#7 padding: NIST SP 800-38A vectors, argument errors, one decryption error.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "HexBytes.h"
#include "services/KeyPair.h"
#include "services/Utils.h"

using Services::Bytes;
using Services::Utils;
using ToolkitTest::FromHex;
using ToolkitTest::ToHex;

namespace {

// Checks AES-CBC encryption and decryption against published vectors, then round trips, then the
// errors. The vectors fix the exact bytes for the three key sizes, and the round trips cover
// lengths on both sides of a block boundary. Bad arguments give argument errors, while input that
// cannot be decrypted gives a CryptographicError. The hex constants contain spaces between blocks,
// so expected values go through FromHex and ToHex to reach the same form as the output.
const char kNistPlain[] =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";
const char kNistIv[] = "000102030405060708090a0b0c0d0e0f";

struct Vector {
    const char* name;
    const char* key;
    const char* cipher;   // the four blocks of SP 800-38A F.2
    // Kept apart from the cipher because the published vectors have no padding. It has no spaces
    // and can be compared as it stands.
    const char* padding;  // then the full padding block PKCS#7 adds to 64 bytes (from `openssl enc`)
};

const Vector kVectors[] = {
    {"AES-128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7",
     "8cb82807230e1321d3fae00d18cc2012"},
    {"AES-192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd",
     "612ccd79224b350935d45dd6a98f8176"},
    {"AES-256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b",
     "3f461796d6b0d6b2e0c2a72b4d80e644"},
};

// Turns the outcome of a call into text that can be compared. Only CryptographicError is caught,
// so an error of another type escapes and fails the test.
std::string DecryptionError(const std::function<void()>& call) {
    try {
        call();
    } catch (const Services::CryptographicError& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

TEST(UtilsAes, EncryptsTheNistVectorsThenOnePaddingBlock) {
    for (const Vector& v : kVectors) {
        Bytes out = Utils::EncryptByAes(FromHex(kNistPlain), FromHex(v.key), FromHex(kNistIv));
        // 64 bytes of plaintext already fill four blocks, yet PKCS#7 still adds one: 64 + 16 = 80.
        ASSERT_EQ(out.size(), 80u) << v.name;
        EXPECT_EQ(ToHex(std::span(out).first(64)), ToHex(FromHex(v.cipher))) << v.name;
        EXPECT_EQ(ToHex(std::span(out).last(16)), v.padding) << v.name;
    }
}

TEST(UtilsAes, DecryptsTheNistVectorsToExactlyTheirPlaintext) {
    for (const Vector& v : kVectors) {
        Bytes cipher = FromHex(v.cipher);
        Bytes padding = FromHex(v.padding);
        // Decryption expects the padding block, so the published ciphertext has to be completed
        // before it can be used.
        cipher.insert(cipher.end(), padding.begin(), padding.end());
        Bytes plain = Utils::DecryptByAes(cipher, FromHex(v.key), FromHex(kNistIv));
        EXPECT_EQ(ToHex(plain), ToHex(FromHex(kNistPlain))) << v.name;
    }
}

TEST(UtilsAes, RoundTripsEveryLengthAtItsOwnLength) {
    // A fixed seed gives the same key, IV and data on each run, so a failure can be repeated.
    std::mt19937 random(3);
    Bytes key(32), iv(16);
    for (auto& b : key) b = static_cast<uint8_t>(random());
    for (auto& b : iv) b = static_cast<uint8_t>(random());
    for (size_t size : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 1000u, 1u << 20}) {
        Bytes data(size);
        for (auto& b : data) b = static_cast<uint8_t>(random());
        Bytes encrypted = Utils::EncryptByAes(data, key, iv);
        // Padding is 1 to 16 bytes long and never absent: 15 bytes become 16, 16 become 32, and
        // 1000 become (62 + 1) * 16 = 1008.
        EXPECT_EQ(encrypted.size(), (size / 16 + 1) * 16) << size;
        Bytes decrypted = Utils::DecryptByAes(encrypted, key, iv);
        EXPECT_EQ(decrypted, data) << size;
    }
}

TEST(UtilsAes, EmptyArgumentsAreArgumentNullErrorsNamingThem) {
    const Bytes data(5, 1), key(16, 2), iv(16, 3), none;
    // Real ciphertext, so that in the decryption cases the empty argument is the only thing wrong.
    const Bytes encrypted = Utils::EncryptByAes(data, key, iv);
    struct Case {
        std::function<void()> call;
        const char* name;
    };
    const Case cases[] = {
        {[&] { Utils::EncryptByAes(none, key, iv); }, "src"},
        {[&] { Utils::EncryptByAes(data, none, iv); }, "key"},
        {[&] { Utils::EncryptByAes(data, key, none); }, "iv"},
        {[&] { Utils::DecryptByAes(none, key, iv); }, "encrypted"},
        {[&] { Utils::DecryptByAes(encrypted, none, iv); }, "key"},
        {[&] { Utils::DecryptByAes(encrypted, key, none); }, "iv"},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const Services::ArgumentNullError& e) {
            // The reported name has to be that of the one empty argument; note that the first
            // parameter is "src" when encrypting but "encrypted" when decrypting.
            EXPECT_EQ(e.ParamName(), c.name);
        }
    }
}

TEST(UtilsAes, KeysAndIvsOfOtherSizesAreArgumentErrors) {
    const Bytes data(5, 1), iv(16, 3);
    // Leaves out 16, 24 and 32, the key sizes AES allows; the list includes their near neighbours.
    for (size_t keySize : {1u, 15u, 17u, 20u, 31u, 33u, 64u}) {
        EXPECT_THROW(Utils::EncryptByAes(data, Bytes(keySize, 2), iv), Services::ArgumentError) << keySize;
        // The ciphertext is one whole block, so its length cannot be the cause of the error.
        EXPECT_THROW(Utils::DecryptByAes(Bytes(16, 0), Bytes(keySize, 2), iv), Services::ArgumentError)
            << keySize;
    }
    // The IV must be exactly one block of 16 bytes, whatever the key size.
    for (size_t ivSize : {1u, 8u, 15u, 17u, 32u}) {
        EXPECT_THROW(Utils::EncryptByAes(data, Bytes(16, 2), Bytes(ivSize, 3)), Services::ArgumentError)
            << ivSize;
        EXPECT_THROW(Utils::DecryptByAes(Bytes(16, 0), Bytes(16, 2), Bytes(ivSize, 3)),
                     Services::ArgumentError)
            << ivSize;
    }
}

TEST(UtilsAes, EveryFailedDecryptionRaisesOneAndTheSameError) {
    const Bytes key = FromHex(kVectors[0].key), iv = FromHex(kNistIv);
    Bytes good = Utils::EncryptByAes(FromHex(kNistPlain), key, iv);
    Bytes lastByte = good;
    // Changing one ciphertext bit scrambles the whole plain block it belongs to, here the padding
    // block, so the padding no longer checks out.
    lastByte.back() ^= 0x01;
    Bytes wrongKey = key;
    wrongKey[0] ^= 0x80;
    const Bytes unpadded(good.begin(), good.begin() + 64);  // the last plain block ends in 0x10: bad padding
    // 79 bytes are not a whole number of blocks, so this fails on length rather than on padding.
    const Bytes truncated(good.begin(), good.end() - 1);
    // Decrypts to the first plain block, which ends in 0x2a, or 42: more than 16 and so no valid
    // padding length.
    const Bytes oneBlock(good.begin(), good.begin() + 16);
    const std::string expected = DecryptionError([&] { Utils::DecryptByAes(unpadded, key, iv); });
    EXPECT_NE(expected, "no error");
    const std::function<void()> failures[] = {
        [&] { Utils::DecryptByAes(lastByte, key, iv); },    [&] { Utils::DecryptByAes(good, wrongKey, iv); },
        [&] { Utils::DecryptByAes(truncated, key, iv); },   [&] { Utils::DecryptByAes(oneBlock, key, iv); },
        [&] { Utils::DecryptByAes(Bytes(1, 0), key, iv); },
    };
    // Wrong length, wrong key and damaged padding must all give the same message, so that the
    // error does not reveal which check failed.
    for (size_t i = 0; i < std::size(failures); ++i) EXPECT_EQ(DecryptionError(failures[i]), expected) << i;
}

TEST(KeyPair, HoldsZeroPlaceholdersOfTheAes256Sizes) {
    Services::KeyPair pair;
    EXPECT_EQ(pair.Key, Bytes(Services::KeyPair::kKeySize, 0));
    EXPECT_EQ(pair.IV, Bytes(Services::KeyPair::kIvSize, 0));
    EXPECT_EQ(pair.Key.size(), 32u);
    EXPECT_EQ(pair.IV.size(), 16u);
    // The fields can be replaced and go straight into Utils; the AES-256 vector confirms that the
    // sizes fit.
    pair.Key = FromHex(kVectors[2].key);
    pair.IV = FromHex(kNistIv);
    Bytes out = Utils::EncryptByAes(FromHex(kNistPlain), pair.Key, pair.IV);
    // Only the first 64 bytes are compared, since the fifth block is padding and the vector test
    // already covers it.
    EXPECT_EQ(ToHex(std::span(out).first(64)), ToHex(FromHex(kVectors[2].cipher)));
}
