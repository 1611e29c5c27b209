// The toolkit's MD5 text digests of bytes and of files (streamed through the engine's digest).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "HexBytes.h"
#include "services/Utils.h"
#include "support/TempDir.h"

using Services::Utils;
using ToolkitTest::AsBytes;
namespace fs = std::filesystem;

namespace {

class UtilsMd5File : public TestSupport::TempDirTest {};

// The digest `openssl dgst -md5` prints for the file, in lower case.
std::string OpensslMd5(const std::string& path) {
    std::string command = "openssl dgst -md5 -r '" + path + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[256] = {};
    std::string out = std::fgets(line, sizeof line, pipe) ? std::string(line) : "";
    ::pclose(pipe);
    return out.substr(0, out.find(' '));
}

}  // namespace

TEST(UtilsMd5, KnownAnswersInLowerCase) {
    EXPECT_EQ(Utils::GetMd5(AsBytes("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::GetMd5(AsBytes("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Utils::GetMd5(AsBytes("message digest")), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Utils::GetMd5(AsBytes(std::string("\0", 1))), "93b885adfe0da089cdf634904fd59f71");
}

TEST_F(UtilsMd5File, TheFileDigestEqualsTheBytesDigest) {
    EXPECT_EQ(Utils::GetMd5(Write("empty", "")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::GetMd5(Write("abc", "abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(UtilsMd5File, AFileOfManyReadsMatchesOpenssl) {
    // Over three 1 MiB reads and not a whole number of them, so every piece and the tail count.
    std::mt19937 random(5);
    std::string content(3 * (1 << 20) + 7, '\0');
    for (char& c : content) c = static_cast<char>(random());
    std::string path = Write("big.bin", content);
    std::string digest = Utils::GetMd5(path);
    EXPECT_EQ(digest, Utils::GetMd5(AsBytes(content)));
    EXPECT_EQ(digest, OpensslMd5(path));
}

TEST_F(UtilsMd5File, AFileThatCannotBeReadIsAnIOError) {
    EXPECT_THROW(Utils::GetMd5((dir / "missing").string()), Services::IOError);
    EXPECT_THROW(Utils::GetMd5(dir.string()), Services::IOError);  // a folder opens, then fails to read
}
