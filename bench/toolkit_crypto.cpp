// The binary toolkit's MD5 and AES-256-CBC against raw OpenSSL EVP calls on the same buffers, and its file
// digest against `openssl dgst -md5` run as a process; speed ratios (baseline time / toolkit time) from one
// run.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "services/Utils.h"

namespace {

using Services::Bytes;
using Services::Utils;

template <class F>
double Seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The machine may be shared: the two sides run in alternating rounds and their best rounds are compared, so
// a load that comes and goes does not fall on one side only.
struct Pair {
    double toolkit = 1e9, baseline = 1e9;
};
Pair BestOf(int rounds, const std::function<void()>& toolkit, const std::function<void()>& baseline) {
    Pair best;
    toolkit();  // warm: first-touch pages, OpenSSL's cipher tables
    baseline();
    for (int i = 0; i < rounds; ++i) {
        best.toolkit = std::min(best.toolkit, Seconds(toolkit));
        best.baseline = std::min(best.baseline, Seconds(baseline));
    }
    return best;
}

void Report(const char* what, size_t bytes, Pair p, const char* baselineName) {
    const double mib = static_cast<double>(bytes) / (1 << 20);
    std::printf("%-44s toolkit %8.1f MiB/s, %-28s %8.1f MiB/s: %.3fx (goal >= 0.95)\n", what, mib / p.toolkit,
                baselineName, mib / p.baseline, p.baseline / p.toolkit);
}

Bytes RandomBytes(size_t size, uint32_t seed) {
    std::mt19937_64 random(seed);
    Bytes out(size);
    for (size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t v = random();
        std::memcpy(out.data() + i, &v, 8);
    }
    for (size_t i = size / 8 * 8; i < size; ++i) out[i] = static_cast<uint8_t>(random());
    return out;
}

void RawMd5(const uint8_t* data, size_t size, unsigned char* digest) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1 || EVP_DigestUpdate(ctx, data, size) != 1 ||
        EVP_DigestFinal_ex(ctx, digest, &length) != 1)
        std::abort();
    EVP_MD_CTX_free(ctx);
}

// Raw EVP into an output buffer allocated once, outside the timing: the strictest baseline for a call that
// returns fresh bytes.
size_t RawCbc(bool encrypt, const Bytes& in, const Bytes& key, const Bytes& iv, uint8_t* out) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, last = 0;
    if (!ctx || EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt) != 1 ||
        EVP_CipherUpdate(ctx, out, &n, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx, out + n, &last) != 1)
        std::abort();
    EVP_CIPHER_CTX_free(ctx);
    return static_cast<size_t>(n + last);
}

void DigestOfBytes(size_t size) {
    const Bytes data = RandomBytes(size, 1);
    unsigned char digest[EVP_MAX_MD_SIZE];
    Pair p = BestOf(
        10, [&] { benchmark::DoNotOptimize(Utils::GetMd5(data)); },
        [&] {
            RawMd5(data.data(), data.size(), digest);
            benchmark::DoNotOptimize(digest);
        });
    Report(("GetMd5 of " + std::to_string(size >> 20) + " MiB in memory").c_str(), size, p, "raw EVP");
}

void Aes(size_t size) {
    const Bytes data = RandomBytes(size, 2), key = RandomBytes(32, 3), iv = RandomBytes(16, 4);
    std::unique_ptr<uint8_t[]> out(new uint8_t[size + 16]);
    const Bytes encrypted = Utils::EncryptByAes(data, key, iv);
    const std::string mib = std::to_string(size >> 20) + " MiB";

    Pair enc = BestOf(
        10, [&] { benchmark::DoNotOptimize(Utils::EncryptByAes(data, key, iv).data()); },
        [&] { benchmark::DoNotOptimize(RawCbc(true, data, key, iv, out.get())); });
    Report(("EncryptByAes AES-256-CBC, " + mib).c_str(), size, enc, "raw EVP, preallocated out");

    Pair dec = BestOf(
        20, [&] { benchmark::DoNotOptimize(Utils::DecryptByAes(encrypted, key, iv).data()); },
        [&] { benchmark::DoNotOptimize(RawCbc(false, encrypted, key, iv, out.get())); });
    Report(("DecryptByAes AES-256-CBC, " + mib).c_str(), size, dec, "raw EVP, preallocated out");

    // For comparison only: what an output vector that is zero-filled before EVP writes it costs.
    Pair zeroed = BestOf(
        20,
        [&] {
            std::vector<uint8_t> v(encrypted.size() + 16);
            v.resize(RawCbc(false, encrypted, key, iv, v.data()));
            benchmark::DoNotOptimize(v.data());
        },
        [&] { benchmark::DoNotOptimize(RawCbc(false, encrypted, key, iv, out.get())); });
    std::printf("  (for comparison, decryption into a zero-filled std::vector: %.3fx of raw EVP)\n",
                zeroed.baseline / zeroed.toolkit);
}

// The digest `openssl dgst -md5` prints, from the process it runs.
std::string OpensslDgst(const std::string& path) {
    std::FILE* pipe = ::popen(("openssl dgst -md5 -r '" + path + "'").c_str(), "r");
    if (!pipe) std::abort();
    char line[256] = {};
    std::string out = std::fgets(line, sizeof line, pipe) ? line : "";
    if (::pclose(pipe) != 0) std::abort();
    return out.substr(0, out.find(' '));
}

void DigestOfFile(size_t size) {
    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() / ("vantra-bench-md5-" + std::to_string(::getpid()) + ".bin");
    {
        const Bytes chunk = RandomBytes(1 << 20, 5);
        std::ofstream out(path, std::ios::binary);
        for (size_t written = 0; written < size; written += chunk.size())
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(chunk.size()));
        if (!out) std::abort();
    }
    if (Utils::GetMd5(path.string()) != OpensslDgst(path.string())) std::abort();
    const std::string mib = std::to_string(size >> 20) + " MiB";

    Pair process = BestOf(
        5, [&] { benchmark::DoNotOptimize(Utils::GetMd5(path.string())); },
        [&] { benchmark::DoNotOptimize(OpensslDgst(path.string())); });
    Report(("GetMd5 of a " + mib + " file").c_str(), size, process, "openssl dgst -md5");

    // The floor: raw EVP over the same bytes already in memory, with no reading at all.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    unsigned char digest[EVP_MAX_MD_SIZE];
    Pair memory = BestOf(
        5, [&] { benchmark::DoNotOptimize(Utils::GetMd5(path.string())); },
        [&] {
            RawMd5(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), digest);
            benchmark::DoNotOptimize(digest);
        });
    Report(("GetMd5 of a " + mib + " file").c_str(), size, memory, "raw EVP on its bytes in memory");
    fs::remove(path);
}

}  // namespace

int main() {
    // 16 MiB stays below the allocator's largest reusable block, so a fresh output is not fresh pages from
    // the kernel; 1 MiB shows the per-call cost (a context, the checks, the allocation).
    for (size_t size : {size_t{1} << 20, size_t{16} << 20}) {
        DigestOfBytes(size);
        Aes(size);
    }
    DigestOfFile(size_t{256} << 20);
    return 0;
}
