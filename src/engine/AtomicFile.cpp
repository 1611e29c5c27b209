// Temporary-file-then-rename writes.
#include "engine/AtomicFile.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace Engine {
namespace fs = std::filesystem;

namespace {
// Replaces files by writing a temporary file in the target's folder and renaming it over the
// target, so the old content stays until the new is complete. The temporary name carries the
// writer's process id and a number from this shared counter. The clean-up functions read that id
// back to tell files of finished processes from those still being written. They also count this
// process's own files as leftovers, so call them only while it has no such write under way.
std::atomic<uint64_t> g_tempCounter{0};

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string TempPrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

// The writer's process id in a temporary name "<prefix><pid>-<counter>"; nothing for any other name.
std::optional<pid_t> WriterOf(const std::string& name, const std::string& prefix) {
    // For the prefix ".a.txt.tmp-", the name ".a.txt.tmp-1234-7" gives 1234, while
    // ".a.txt.tmp-1234" and ".a.txt.tmp-1234-7-1" give nothing.
    if (name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::string rest = name.substr(prefix.size());
    size_t dash = rest.find('-');
    auto digits = [](const std::string& s, size_t most) {
        return !s.empty() && s.size() <= most && s.find_first_not_of("0123456789") == std::string::npos;
    };
    // Nine digits fit a 32-bit number, so stol below cannot throw; twenty are enough for the
    // largest 64-bit counter.
    if (dash == std::string::npos || !digits(rest.substr(0, dash), 9) || !digits(rest.substr(dash + 1), 20))
        return std::nullopt;
    return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// Signal 0 delivers nothing and only tests for the process. Zero and negative ids are excluded
// because kill takes them as process groups.
bool IsRunning(pid_t pid) {
    // EPERM: the process exists but belongs to someone else.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}
}  // namespace

fs::path TempPathBeside(const fs::path& target) {
    // The process id keeps two processes apart, the counter two writers in one process.
    std::string name =
        TempPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(++g_tempCounter);
    return target.parent_path() / name;
}

size_t RemoveLeftoverTempFiles(const fs::path& target) {
    // A bare file name has an empty parent path, which cannot be listed, so the current folder
    // stands in.
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string prefix = TempPrefix(target);
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::optional<pid_t> writer = WriterOf(it->path().filename().string(), prefix);
        // Files with other names and files of another running process stay.
        if (!writer || (*writer != ::getpid() && IsRunning(*writer))) continue;
        std::error_code removeError;
        if (it->is_regular_file(removeError) && fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

size_t RemoveLeftoverTempFilesIn(const fs::path& folder, bool recursive) {
    std::vector<fs::path> leftovers, below;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code statusError;
        // Reads the entry itself, not what a link points to, so links to folders are not followed
        // out of the tree or round in a loop.
        fs::file_status status = it->symlink_status(statusError);
        if (fs::is_directory(status)) {
            if (recursive) below.push_back(it->path());
            continue;
        }
        // A temporary name is "." + its target's name + ".tmp-" + writer + "-" + counter.
        std::string name = it->path().filename().string();
        // The last mark counts, because a target's own name may contain one: ".a.tmp-b.tmp-12-3"
        // belongs to target "a.tmp-b" and writer 12.
        size_t mark = name.rfind(".tmp-");
        if (!fs::is_regular_file(status) || name[0] != '.' || mark == std::string::npos || mark == 0)
            continue;
        std::optional<pid_t> writer = WriterOf(name, name.substr(0, mark + 5));
        if (writer && (*writer == ::getpid() || !IsRunning(*writer))) leftovers.push_back(it->path());
    }
    size_t removed = 0;
    // Removal waits until the listing is finished, so the folder does not change under the
    // iterator. A file that cannot be removed is just not counted.
    for (const fs::path& path : leftovers) removed += fs::remove(path, ec) ? 1 : 0;
    for (const fs::path& path : below) removed += RemoveLeftoverTempFilesIn(path, true);
    return removed;
}

// Uses up the temporary file either way: it becomes the target or is deleted. The error text is
// built before the deletion reuses ec.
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
    // Being in the same folder keeps the rename within one file system, where it can replace the
    // target in a single step.
    fs::path temp = TempPathBeside(target);
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        SetError(error, "cannot create " + temp.string() + ": " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The call stands before "&& ok" so that it runs even after an earlier failure; in the same
    // way the file is closed on every path.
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
