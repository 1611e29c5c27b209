// The file toolkit's operations over std::filesystem; the copy task reads through the engine's web request.
#include "hotupdate/Utils.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/Debug.h"
#include "engine/WebRequest.h"

namespace fs = std::filesystem;

// Carries out file and folder work for the hot-update code, reporting failures through the log and
// a false result instead of exceptions. The copy task works from three shared settings:
// SetCopyState fills them, and CopyFile takes its own copies when called, so the state must be set
// first and may change afterwards. The tree copies share one recursive helper, while deletion by
// text and the category list both start from one recursive walk. Tree operations carry on after a
// failed entry and report the failure at the end.
std::string Utils::_path2Copy;
std::string Utils::_path2Paste;
bool Utils::_copyWithManifest = false;

namespace {
bool Fail(const std::string& what, const std::string& path, const std::error_code& ec) {
    Engine::Debug::LogError("Utils: cannot " + what + " " + path + ": " + ec.message());
    return false;
}

// Changes only the ASCII letters A to Z, whatever the locale, so the bytes of UTF-8 names outside
// ASCII pass through unchanged.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return text;
}

// The names of a folder's files and subfolders, each in name order so listings repeat exactly. A link to a
// folder is not entered (a link back up would never end); a link to a file counts as that file.
struct Listing {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

bool List(const std::string& folder, Listing& out) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return Fail("list", folder, ec);
    // A failed increment sets the iterator to end, so the loop stops by itself and the check after
    // it tells an error from a finished listing. Status errors go to their own variable and cost
    // only that one entry.
    for (; it != end; it.increment(ec)) {
        std::error_code statusEc;
        std::string name = it->path().filename().string();
        // Tests the entry itself, not a link's target. Entries that are neither folders nor
        // regular files, such as sockets or dangling links, end up in neither list.
        if (it->symlink_status(statusEc).type() == fs::file_type::directory)
            out.folders.push_back(name);
        else if (it->is_regular_file(statusEc))
            out.files.push_back(name);
    }
    if (ec) return Fail("list", folder, ec);
    std::sort(out.files.begin(), out.files.end());
    std::sort(out.folders.begin(), out.folders.end());
    return true;
}

// Replaces `to` whole with a copy of `from`: readers never see a half-copied file.
bool CopyOne(const std::string& from, const std::string& to) {
    fs::path temp = Engine::TempPathBeside(to);
    std::error_code ec;
    // Overwriting applies to the temporary path only; the destination stays as it was until the
    // commit below.
    if (!fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(temp, ec);
        return Fail("copy " + from + " to", to, ec);
    }
    std::string error;
    if (!Engine::CommitTempFile(temp, to, &error)) {
        Engine::Debug::LogError("Utils: cannot replace " + to + ": " + error);
        return false;
    }
    return true;
}

// Both folder arguments must end with "/", as names are appended directly. Prefix and suffix
// change file names, not folder names: with "p_" and ".bytes", "ui/a.lua" becomes
// "ui/p_a.lua.bytes".
bool CopyTree(const std::string& src, const std::string& dest, const std::string& prefix,
              const std::string& suffix, bool recurse, bool skipEditorFolders) {
    Listing listing;
    // The source is listed before the destination is created, so a destination newly made inside
    // the source is not picked up as one of its subfolders.
    if (!List(src, listing) || !Utils::CreateDirectory(dest)) return false;
    bool ok = true;
    // The copy stands before "&& ok" so that it still runs after an earlier failure; the other way
    // round, the first failure would skip every later file.
    for (const std::string& name : listing.files)
        ok = CopyOne(src + name, dest + prefix + name + suffix) && ok;
    if (!recurse) return ok;
    for (const std::string& name : listing.folders) {
        if (skipEditorFolders &&
            (name.find(".vscode") != std::string::npos || name.find(".idea") != std::string::npos))
            continue;
        ok = CopyTree(src + name + "/", dest + name + "/", prefix, suffix, true, skipEditorFolders) && ok;
    }
    return ok;
}

// Every file below `folder` as folder-prefixed paths: a folder's files, then its subfolders'.
bool Walk(const std::string& folder, std::vector<std::string>& paths) {
    Listing listing;
    if (!List(folder, listing)) return false;
    for (const std::string& name : listing.files) paths.push_back(folder + name);
    bool ok = true;
    // A subfolder that cannot be listed makes the result false, but the paths of its siblings are
    // still gathered.
    for (const std::string& name : listing.folders) ok = Walk(folder + name + "/", paths) && ok;
    return ok;
}

// Takes its strings by value because a coroutine outlives the call that made it; references to the
// shared settings could change while it waits.
Engine::Task CopyTask(std::string source, std::string destination, bool withManifest) {
    if (source.empty() || destination.empty()) co_return;
    std::vector<std::pair<std::string, std::string>> copies{{source, destination}};
    // The manifest is a second, independent copy: "a/ui" brings "a/ui.manifest", and it is tried
    // even when the first copy failed.
    if (withManifest) copies.emplace_back(source + ".manifest", destination + ".manifest");
    for (auto& [from, to] : copies) {
        Engine::WebRequest request = Engine::WebRequest::Get(from);
        co_await request.Send();
        // A failed read received no file: the destination becomes empty rather than holding an error page.
        bool ok = !request.isHttpError() && !request.isNetworkError();
        std::string error;
        if (!Engine::WriteFileAtomically(to, ok ? request.text() : std::string(), &error))
            Engine::Debug::LogError("Utils: cannot write " + to + ": " + error);
    }
}
}  // namespace

void Utils::SetCopyState(std::string source, std::string destination, bool withManifest) {
    _path2Copy = std::move(source);
    _path2Paste = std::move(destination);
    _copyWithManifest = withManifest;
}

Engine::Task Utils::CopyFile() {
    // Not a coroutine itself: the settings are copied into the task here, so a later SetCopyState
    // does not redirect it.
    return CopyTask(_path2Copy, _path2Paste, _copyWithManifest);
}

bool Utils::CreateDirectory(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    fs::create_directories(path, ec);
    // Success is judged by the error code, since create_directories also returns false when it
    // simply had nothing to create.
    return ec ? Fail("create folder", path, ec) : true;
}

bool Utils::CreateFile(const std::string& path) {
    std::error_code ec;
    // Looks at the link itself, so a dangling link counts as occupying the path and is refused
    // below, as a folder is, instead of being replaced by an empty file.
    if (fs::exists(fs::symlink_status(path, ec))) {
        if (fs::is_regular_file(path, ec)) return true;
        return Fail("create file", path, std::make_error_code(std::errc::file_exists));
    }
    std::string error;
    if (!Engine::WriteFileAtomically(path, "", &error)) {
        Engine::Debug::LogError("Utils: cannot create file " + path + ": " + error);
        return false;
    }
    return true;
}

bool Utils::DeleteDirectory(const std::string& path, bool recursive) {
    std::error_code ec;
    auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return true;
    if (!fs::is_directory(status))
        return Fail("delete folder", path, std::make_error_code(std::errc::not_a_directory));
    if (recursive)
        fs::remove_all(path, ec);
    else
        fs::remove(path, ec);
    return ec ? Fail("delete folder", path, ec) : true;
}

bool Utils::DeleteFile(const std::string& path) {
    std::error_code ec;
    // With the link's own status, a link to a folder is not taken for a folder: the link goes and
    // its target stays.
    auto status = fs::symlink_status(path, ec);
    if (!fs::exists(status)) return true;
    if (fs::is_directory(status))
        return Fail("delete file", path, std::make_error_code(std::errc::is_a_directory));
    fs::remove(path, ec);
    return ec ? Fail("delete file", path, ec) : true;
}

bool Utils::CopyFiles(const std::string& src, const std::string& dest) {
    return CopyTree(src, dest, "", "", false, false);
}

bool Utils::CopyDirectory(const std::string& src, const std::string& dest) {
    return CopyTree(src, dest, "", "", true, false);
}

bool Utils::CopyDirectoryAndReplaceWithPrefixSuffix(const std::string& src, const std::string& dest,
                                                    const std::string& prefix, const std::string& suffix) {
    return CopyTree(src, dest, prefix, suffix, true, true);
}

bool Utils::DeleteFilesInDirector(const std::string& src, const std::string& text) {
    std::vector<std::string> paths;
    // All paths are collected before the first deletion, so the listing never runs over a folder
    // that is being changed.
    bool ok = Walk(src, paths);
    for (const std::string& path : paths)
        if (Lower(path).find(text) != std::string::npos) ok = DeleteFile(path) && ok;
    return ok;
}

bool Utils::WriteCategory(const std::string& root, const std::string& output, const std::string& suffix) {
    // The old list goes first, so that an output file lying below root does not list itself.
    if (!DeleteFile(output)) return false;
    std::vector<std::string> paths;
    bool ok = Walk(root, paths);
    std::string text;
    for (const std::string& path : paths) {
        std::string relative = path.substr(root.size());
        if (relative.ends_with(".meta")) continue;
        size_t first = relative.find(suffix);
        // The first occurrence decides whether to cut, the last one where. With ".lua",
        // "a.lua.bytes" becomes "a" and "b.lua.lua" becomes "b.lua", while a path that starts with
        // ".lua" stays whole.
        if (first != std::string::npos && first > 0) relative.resize(relative.rfind(suffix));
        text += relative + "\n";
    }
    std::string error;
    if (!Engine::WriteFileAtomically(output, text, &error)) {
        Engine::Debug::LogError("Utils: cannot write " + output + ": " + error);
        return false;
    }
    // The list is written even when part of the tree could not be read; false then tells the
    // caller that it is incomplete.
    return ok;
}
