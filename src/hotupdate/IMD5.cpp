// MD5 through OpenSSL's EVP digest interface, read in pieces so large bundles need little memory.
#include "hotupdate/IMD5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

namespace {
struct CtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

Ctx NewMd5() {
    Ctx ctx(EVP_MD_CTX_new());
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
    return ctx;
}

std::string Finish(EVP_MD_CTX* ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx, digest, &length) != 1) return "";
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}
}  // namespace

std::string IMD5::GetMD5(std::string_view bytes) {
    Ctx ctx = NewMd5();
    if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return "";
    return Finish(ctx.get());
}

std::string IMD5::GetFileMD5(const std::string& fileName) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) return "";
    Ctx ctx = NewMd5();
    if (!ctx) return "";
    char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        if (EVP_DigestUpdate(ctx.get(), buffer, n) != 1) return "";
    // A folder opens on Linux and fails on the first read: that is no file's digest.
    if (std::ferror(file.get())) return "";
    return Finish(ctx.get());
}
