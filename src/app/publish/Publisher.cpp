// Publishing by rename: copies flushed to disk in the destination's folder, then moved over the old files.
#include "app/publish/Publisher.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <regex>
#include <set>
#include <stdexcept>

#include "app/publish/PublishPlan.h"
#include "engine/AtomicFile.h"
#include "engine/FileRead.h"
#include "hotupdate/IMD5.h"

namespace App {
namespace fs = std::filesystem;

namespace {
// Copies planned files into the served folder so that each appears there whole, and flushes
// bundles before the manifests that name them. PublishFiles prepares each destination folder once,
// skips files that SameBytes finds equal and hands the rest to CopyByRename. The set of prepared
// folders drives the flushes by SyncFolder, before the first manifest and again at the end.
// Failure words its message from errno, so it belongs directly after the failed system call.
// PublishText serves single texts outside a plan.
std::runtime_error Failure(const std::string& what, const fs::path& path) {
    return std::runtime_error("cannot " + what + " " + path.string() + ": " + std::strerror(errno));
}

void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw Failure("open folder", folder);
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) throw Failure("flush folder", folder);
}

// Removes the temporary copies of a killed publish (or save) in `folder` whose writer no longer runs.
void SweepLeftovers(const fs::path& folder) {
    // The group captures the destination's name: ".LuaConfig.xml.tmp-123-4" gives "LuaConfig.xml".
    // Several leftovers of one file collapse to one entry in the set.
    static const std::regex temp(R"(\.(.+)\.tmp-[0-9]+-[0-9]+)");
    std::set<std::string> targets;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::smatch m;
        std::string name = it->path().filename().string();
        if (std::regex_match(name, m, temp)) targets.insert(m[1]);
    }
    // Removal waits until the listing is finished, so the folder does not change under the
    // iterator.
    for (const std::string& t : targets) Engine::RemoveLeftoverTempFiles(folder / t);
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // A missing destination or a different size settles the matter without reading either file.
    if (!fs::is_regular_file(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec)) return false;
    std::string digest = IMD5::GetFileMD5(a.string());
    // An empty digest counts as a difference, so two empty results cannot pass for equal files.
    return !digest.empty() && digest == IMD5::GetFileMD5(b.string());
}

// Streams `from` into a new temporary file beside `to`, flushes it and renames it over `to`.
void CopyByRename(const fs::path& from, const fs::path& to) {
    int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0) throw Failure("read", from);
    fs::path temp = Engine::TempPathBeside(to);
    // O_EXCL refuses a name that already exists, so the copy never writes into another writer's
    // temporary file.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0) {
        ::close(in);
        throw Failure("create", temp);
    }
    auto fail = [&](const std::string& what, const fs::path& path) {
        // The message is built first, because the clean-up calls below may change errno.
        std::runtime_error error = Failure(what, path);
        ::close(in);
        ::close(out);
        std::error_code ec;
        fs::remove(temp, ec);
        return error;
    };
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw fail("read", from);
        if (n == 0) break;
        // write may take less than it was given: if 40000 of 65536 bytes go out, the next round
        // sends the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) throw fail("write", temp);
            done += w;
        }
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (::fsync(out) != 0) throw fail("flush", temp);
    ::close(in);
    // `fail` cannot be used from here on, as it would close both descriptors a second time.
    if (::close(out) != 0) {
        std::error_code ec;
        fs::remove(temp, ec);
        throw Failure("write", temp);
    }
    std::string error;
    if (!Engine::CommitTempFile(temp, to, &error)) throw std::runtime_error(error);
}
}  // namespace

PublishResult PublishFiles(const fs::path& tree, const fs::path& root, const std::vector<std::string>& files,
                           const PublishHook& afterRename) {
    const auto& manifests = ManifestFiles();
    PublishResult result;
    std::set<fs::path> touched;  // folders written to, flushed before the manifests go
    bool flushed = false;
    for (const std::string& relative : files) {
        bool manifest = std::find(manifests.begin(), manifests.end(), relative) != manifests.end();
        // Happens once, at the first manifest, so a bundle listed after it would miss this flush.
        if (manifest && !flushed) {
            for (const fs::path& folder : touched) SyncFolder(folder);
            flushed = true;
        }
        fs::path from = tree / relative, to = root / relative;
        fs::path folder = to.parent_path();
        if (!touched.count(folder)) {
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec) throw std::runtime_error("cannot create folder " + folder.string() + ": " + ec.message());
            SweepLeftovers(folder);
            touched.insert(folder);
        }
        if (SameBytes(from, to)) {
            ++result.unchanged;
            continue;
        }
        CopyByRename(from, to);
        // Each manifest's rename is flushed before the next file starts, which keeps their order
        // on disk as well.
        if (manifest) SyncFolder(folder);
        ++result.written;
        if (afterRename) afterRename(relative);
    }
    // Covers plans without a manifest too, whose folders have not been flushed until now.
    for (const fs::path& folder : touched) SyncFolder(folder);
    return result;
}

void PublishText(const fs::path& path, const std::string& text) {
    // An unreadable or missing file gives an empty optional, which equals no text, not even an
    // empty one, so the file is then written.
    if (Engine::ReadWholeFile(path.string()) == text) return;
    std::string error;
    if (!Engine::WriteFileAtomically(path, text, &error)) throw std::runtime_error(error);
    SyncFolder(path.parent_path());
}

}  // namespace App
