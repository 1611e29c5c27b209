// The toolkit's RSA PKCS#1 v1.5: round trips with `openssl pkeyutl` as a separate process, and its errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "HexBytes.h"
#include "services/Utils.h"

using Services::Bytes;
using Services::Utils;
using ToolkitTest::AsBytes;
using ToolkitTest::FromHex;
namespace fs = std::filesystem;

namespace {

// Runs a command of fixed text (paths of the test's own folder only); true when it exits 0.
bool RunCommand(const std::string& command) {
    // Error output is dropped because some callers expect a refusal; only the exit status counts.
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// Reads in binary, zero bytes included. A file that can't be opened gives an empty string and no
// error.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, std::span<const uint8_t> bytes) {
    // The temporary stream is closed at the end of this statement, so the data is on file before
    // an openssl process opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The fields of `openssl pkey -text`: a name line ("modulus:") followed by indented hex with colons, or a
// one-line decimal with its hex in brackets ("publicExponent: 65537 (0x10001)").
std::map<std::string, Bytes> ParseKeyText(const std::string& text) {
    // Digits are collected as text first, because one number spans several lines and can be
    // converted only when complete.
    std::map<std::string, std::string> hex;
    std::istringstream lines(text);
    // The field name outlives each pass of the loop, so indented lines are added to the last name
    // seen.
    std::string line, field;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // A line without indentation starts a new field; indented ones continue it.
        if (line[0] != ' ') {
            size_t colon = line.find(':');
            field = line.substr(0, colon);
            size_t open = line.find("(0x");
            if (open != std::string::npos) {
                // For "publicExponent: 65537 (0x10001)" this takes the text between "(0x" and ")",
                // which is 10001. Five digits don't form whole bytes, so a leading zero makes it
                // 010001.
                std::string digits = line.substr(open + 3, line.find(')', open) - open - 3);
                if (digits.size() % 2) digits = "0" + digits;
                hex[field] = digits;
            }
            continue;
        }
        // Colons and spaces between the byte pairs are skipped, leaving bare hex digits.
        for (char c : line)
            if (std::isxdigit(static_cast<unsigned char>(c))) hex[field] += c;
    }
    std::map<std::string, Bytes> out;
    for (auto& [name, digits] : hex) out[name] = FromHex(digits);
    return out;
}

// Creates one RSA key for the whole suite and holds it in two forms: the PEM file for openssl, and
// the parsed numbers for the toolkit. Each side can then undo the other's work. The helper methods
// exchange data with openssl through files in the shared folder, overwriting them on each call.
class UtilsRsa : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's
        // folders; the removal below clears what an earlier process with the same id may have
        // left.
        dir = fs::temp_directory_path() / ("vantra-rsa-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        pem = (dir / "key.pem").string();
        // A failed assertion returns from the setup at once, so the later steps don't run on a
        // missing key file.
        ASSERT_TRUE(
            RunCommand("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out '" + pem + "'"));
        ASSERT_TRUE(RunCommand("openssl pkey -in '" + pem + "' -text -noout -out '" +
                               (dir / "key.txt").string() + "'"));
        auto fields = ParseKeyText(ReadAll(dir / "key.txt"));
        // The values are matched by position, so their order must follow the fields of
        // RSAParameters. A name absent from the text yields an empty value, which the size and
        // exponent checks below would catch for those two fields.
        key = {fields["modulus"], fields["publicExponent"], fields["privateExponent"], fields["prime1"],
               fields["prime2"],  fields["exponent1"],      fields["exponent2"],       fields["coefficient"]};
        ASSERT_EQ(key.Modulus.size(), 257u);  // 2048 bits after the sign byte openssl prints
        ASSERT_EQ(ToolkitTest::ToHex(key.Exponent), "010001");
    }
    // Also deletes the private key files.
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // Decrypts with openssl's own PKCS#1 v1.5; nothing when it refuses.
    static std::optional<std::string> OpensslDecrypt(std::span<const uint8_t> cipher) {
        WriteAll(dir / "in.bin", cipher);
        // A non-zero exit becomes an empty optional, which is distinct from a successful
        // decryption to an empty text.
        if (!RunCommand("openssl pkeyutl -decrypt -inkey '" + pem +
                        "' -pkeyopt rsa_padding_mode:pkcs1 -in '" + (dir / "in.bin").string() + "' -out '" +
                        (dir / "out.bin").string() + "'"))
            return std::nullopt;
        return ReadAll(dir / "out.bin");
    }

    static Bytes OpensslEncrypt(std::string_view plain) {
        WriteAll(dir / "plain.bin", AsBytes(plain));
        // EXPECT is used because the ASSERT macros return without a value and so can't be used in
        // a function that returns Bytes.
        EXPECT_TRUE(RunCommand("openssl pkeyutl -encrypt -inkey '" + pem +
                               "' -pkeyopt rsa_padding_mode:pkcs1 -in '" + (dir / "plain.bin").string() +
                               "' -out '" + (dir / "cipher.bin").string() + "'"));
        std::string cipher = ReadAll(dir / "cipher.bin");
        return Bytes(cipher.begin(), cipher.end());
    }

    static std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

    static inline fs::path dir;
    static inline std::string pem;
    static inline Services::RSAParameters key;
};

}  // namespace

TEST_F(UtilsRsa, OpensslDecryptsWhatTheToolkitEncrypts) {
    // 245 bytes is the longest text that fits: 256 for the modulus less 11 for the padding. The
    // three-byte text has zeros at both ends, which must not be taken for padding or trimmed.
    for (std::string plain :
         {std::string("hello, peer"), std::string(245, 'x'), std::string("\0\xff\0", 3)}) {
        Bytes cipher = Utils::EncryptByRSA(AsBytes(plain), key);
        // The cipher has the modulus size without the sign byte: 256, although key.Modulus holds
        // 257 bytes.
        EXPECT_EQ(cipher.size(), 256u);
        EXPECT_EQ(OpensslDecrypt(cipher), plain);
    }
}

TEST_F(UtilsRsa, TheToolkitDecryptsWhatOpensslEncrypts) {
    // Only modulus, exponent and D are set; the five values used for the faster CRT calculation
    // stay empty.
    Services::RSAParameters withoutCrt{key.Modulus, key.Exponent, key.D, {}, {}, {}, {}, {}};
    for (std::string plain : {std::string("a"), std::string(245, 'y'), std::string("token=\x01\x02", 8)}) {
        Bytes cipher = OpensslEncrypt(plain);
        EXPECT_EQ(Text(Utils::DecryptByRSA(cipher, key)), plain);
        // The private exponent alone decrypts as well.
        EXPECT_EQ(Text(Utils::DecryptByRSA(cipher, withoutCrt)), plain);
    }
}

TEST_F(UtilsRsa, EncryptionIsRandomisedAsPkcs1Requires) {
    Bytes a = Utils::EncryptByRSA(AsBytes("same"), key);
    Bytes b = Utils::EncryptByRSA(AsBytes("same"), key);
    // The padding contains random bytes, so equal ciphers for the same text would mean that it is
    // not being randomised.
    EXPECT_NE(a, b);
    EXPECT_EQ(Text(Utils::DecryptByRSA(a, key)), "same");
    EXPECT_EQ(Text(Utils::DecryptByRSA(b, key)), "same");
}

TEST_F(UtilsRsa, DataPastTheModulusSizeLessElevenIsAnArgumentError) {
    EXPECT_NO_THROW(Utils::EncryptByRSA(Bytes(245, 1), key));
    // 246 is one byte more than 256 - 11, and is refused before any cipher is produced.
    EXPECT_THROW(Utils::EncryptByRSA(Bytes(246, 1), key), Services::ArgumentError);
}

TEST_F(UtilsRsa, EveryFailedDecryptionRaisesOneAndTheSameError) {
    Bytes good = Utils::EncryptByRSA(AsBytes("secret"), key);
    // Turns each outcome into text so that they can be compared. A success gives a different text,
    // and an exception of another type isn't caught and fails the test.
    auto message = [&](const Bytes& data) -> std::string {
        try {
            Bytes plain = Utils::DecryptByRSA(data, key);
            return "decrypted " + std::to_string(plain.size()) + " bytes";
        } catch (const Services::CryptographicError& e) {
            return e.what();
        }
    };
    Bytes tampered = good;
    tampered[10] ^= 0x40;
    // One byte under and, below, one byte over the modulus size: a wrong length must read the same
    // to the caller as bad padding.
    const Bytes shorter(good.begin(), good.end() - 1);
    Bytes longer = good;
    longer.push_back(0);
    const Bytes zeros(256, 0);
    const Bytes overModulus(256, 0xFF);  // a number past the modulus
    // The tampered cipher has the right length, so its message sets the standard for the other
    // failures.
    const std::string expected = message(tampered);
    EXPECT_EQ(expected, "The data could not be decrypted.");
    for (const Bytes* data :
         std::initializer_list<const Bytes*>{&shorter, &longer, &zeros, &overModulus, &tampered})
        EXPECT_EQ(message(*data), expected) << data->size();
    EXPECT_EQ(message(Bytes{}), expected);
}

TEST_F(UtilsRsa, MissingOrPartialParametersAreArgumentErrors) {
    // Each case works on its own copy, since the suite's key is shared by the other tests.
    Services::RSAParameters noModulus = key;
    noModulus.Modulus.clear();
    EXPECT_THROW(Utils::EncryptByRSA(AsBytes("a"), noModulus), Services::ArgumentNullError);
    Services::RSAParameters noExponent = key;
    noExponent.Exponent.clear();
    EXPECT_THROW(Utils::EncryptByRSA(AsBytes("a"), noExponent), Services::ArgumentNullError);
    Bytes cipher = Utils::EncryptByRSA(AsBytes("a"), key);
    Services::RSAParameters publicOnly{key.Modulus, key.Exponent, {}, {}, {}, {}, {}, {}};
    // Without D there is nothing to decrypt with, so this counts as a missing argument, not as a
    // failed decryption.
    EXPECT_THROW(Utils::DecryptByRSA(cipher, publicOnly), Services::ArgumentNullError);
    Services::RSAParameters partCrt = key;
    // The CRT values go together: having none is accepted when D is present, but a set with one
    // missing is refused even though D is still there.
    partCrt.DQ.clear();
    EXPECT_THROW(Utils::DecryptByRSA(cipher, partCrt), Services::ArgumentError);
    // The public half encrypts on its own.
    EXPECT_EQ(OpensslDecrypt(Utils::EncryptByRSA(AsBytes("pub"), publicOnly)), "pub");
}
