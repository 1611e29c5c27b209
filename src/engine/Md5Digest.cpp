// MD5 of bytes and of files: the file is read with plain read(2) into one large buffer, so the digest, not
// the reading, sets the pace.
#include "engine/Md5Digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace Engine {

namespace {
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct FdClose {
    int fd;
    ~FdClose() { ::close(fd); }
};

// Large enough that a read costs little next to hashing it, small enough to stay in the caches.
constexpr size_t kReadSize = 1 << 20;
}  // namespace

std::optional<Md5Digest> Md5OfBytes(const void* data, size_t size) {
    Md5Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

std::optional<Md5Digest> Md5OfFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    FdClose closer{fd};
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) return std::nullopt;
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(kReadSize);
    for (;;) {
        ssize_t n = ::read(fd, buffer.get(), kReadSize);
        if (n < 0 && errno == EINTR) continue;
        // A folder opens and then fails its first read: that is no file's digest.
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        if (EVP_DigestUpdate(ctx.get(), buffer.get(), static_cast<size_t>(n)) != 1) return std::nullopt;
    }
    Md5Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

std::string Md5Hex(const Md5Digest& digest, bool upperCase) {
    const char* hex = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out(digest.size() * 2, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0xF];
    }
    return out;
}

}  // namespace Engine
