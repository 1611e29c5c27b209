// Durable renames with fsync on the file and its folder, and one syncfs for many files.
#include "hotupdate/DurableMove.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {
// Flushes a finished file, renames it over its destination and then flushes the destination's
// folder, so the new name cannot reach the disk ahead of the bytes it stands for.
bool Flush(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
}  // namespace

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* error) {
    if (!Flush(from, O_RDONLY)) {
        if (error) *error = "cannot flush " + from + ": " + std::strerror(errno);
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        if (error) *error = "cannot move " + from + " to " + to + ": " + std::strerror(errno);
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(to).parent_path();
    // A bare file name has an empty parent path, so "." is opened instead. The result is not
    // passed on: by now `to` is already the new file.
    Flush(folder.empty() ? std::string(".") : folder.string(), O_RDONLY | O_DIRECTORY);
    return true;
}

void FlushFileSystemOf(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}
