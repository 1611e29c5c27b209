// Request path to open file: segment checks, link resolution, the inside-the-root test, the file's type.
#include "app/serve/ServedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace App {

namespace fs = std::filesystem;

ServedFile::~ServedFile() {
    if (_fd >= 0) ::close(_fd);
}

namespace {
// Whether `path` is strictly below `root`, compared component by component (so "/srv2" is not below "/srv").
bool IsBelow(const fs::path& path, const fs::path& root) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end() && p != path.end();
}
}  // namespace

std::optional<ServedFile> OpenServedFile(const fs::path& canonicalRoot, std::string_view requestPath) {
    // A path ending in "/" names a folder, and folders are not listed.
    if (requestPath.empty() || requestPath.front() != '/' || requestPath.back() == '/') return std::nullopt;
    // A NUL would end the name the system sees, so "/a.txt\0.png" would open "a.txt".
    if (requestPath.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path relative;
    for (size_t begin = 1; begin <= requestPath.size();) {
        size_t end = std::min(requestPath.find('/', begin), requestPath.size());
        std::string_view segment = requestPath.substr(begin, end - begin);
        begin = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") return std::nullopt;
        relative /= fs::path(segment);
    }
    if (relative.empty()) return std::nullopt;

    // Links are followed wherever they point; what counts is where the file really is.
    std::error_code ec;
    fs::path resolved = fs::canonical(canonicalRoot / relative, ec);
    if (ec || !IsBelow(resolved, canonicalRoot)) return std::nullopt;
    // Checked before opening, since opening a device or a pipe can block or act.
    struct stat info {};
    if (::stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // The resolved path has no link left; O_NOFOLLOW refuses one put in its place since.
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return ServedFile(fd, static_cast<uint64_t>(info.st_size));
}

}  // namespace App
