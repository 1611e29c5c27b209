// Temporary-file-then-rename writes.
#include "engine/AtomicFile.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Engine {
namespace fs = std::filesystem;

namespace {
std::atomic<uint64_t> g_tempCounter{0};

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}
}  // namespace

fs::path TempPathBeside(const fs::path& target) {
    // The process id keeps two processes apart, the counter two writers in one process.
    std::string name = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(++g_tempCounter);
    return target.parent_path() / name;
}

bool CommitTempFile(const fs::path& temp, const fs::path& target, std::string* error) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (!ec) return true;
    SetError(error, "cannot move the new file to " + target.string() + ": " + ec.message());
    fs::remove(temp, ec);
    return false;
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes, std::string* error) {
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            SetError(error, "cannot create folder " + target.parent_path().string() + ": " + ec.message());
            return false;
        }
    }
    fs::path temp = TempPathBeside(target);
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        SetError(error, "cannot create " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    // Flushed to the disk before the rename, so a crash cannot leave a renamed but empty file.
    ok = ::fsync(::fileno(file)) == 0 && ok;
    int savedErrno = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        SetError(error, "cannot write " + temp.string() + ": " + std::strerror(savedErrno));
        fs::remove(temp, ec);
        return false;
    }
    return CommitTempFile(temp, target, error);
}

}  // namespace Engine
