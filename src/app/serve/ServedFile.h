// Finding the file a request path names: only a regular file inside the served folder, links resolved.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace App {

// An open file that is being served; closes it when destroyed.
class ServedFile {
public:
    ServedFile(int fd, uint64_t size) : _fd(fd), _size(size) {}
    ~ServedFile();
    ServedFile(ServedFile&& other) noexcept : _fd(other._fd), _size(other._size) { other._fd = -1; }
    ServedFile& operator=(ServedFile&&) = delete;
    ServedFile(const ServedFile&) = delete;

    int fd() const { return _fd; }
    uint64_t size() const { return _size; }

private:
    int _fd;
    uint64_t _size;
};

// Opens the file that the decoded request path (from "/") names below `canonicalRoot` (a folder path with
// every link resolved). Nothing when the path holds a NUL or a ".." segment or ends in "/", when the file,
// after its links are resolved, lies outside the root or is not a regular file, or when it cannot be opened.
std::optional<ServedFile> OpenServedFile(const std::filesystem::path& canonicalRoot,
                                         std::string_view requestPath);

}  // namespace App
