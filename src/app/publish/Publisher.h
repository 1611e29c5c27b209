// Copies a publish plan onto the content server's folder, each file by rename, in the plan's order.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace App {

struct PublishResult {
    size_t written = 0;
    size_t unchanged = 0;  // already there with the same bytes: left alone
};

// Called after each file is renamed into place, with its path relative to the tree (tests watch the order).
using PublishHook = std::function<void(const std::string& relative)>;

// Copies each file of `files` (relative to `tree`) to the same relative path below `root`: written to a
// temporary file in the destination's folder, flushed to disk, then renamed over the destination, so a
// reader sees the old file or the whole new one. Files that already hold the same bytes are not touched.
// Before the first of the four manifest files goes, every folder written so far is flushed too, so the
// bundles are on disk before any manifest that names them. Temporary files a killed publish left are
// removed. Throws std::runtime_error naming the file on the first failure; what was renamed stays.
PublishResult PublishFiles(const std::filesystem::path& tree, const std::filesystem::path& root,
                           const std::vector<std::string>& files, const PublishHook& afterRename = {});

// Replaces `path` with `text` by the same temporary-file-then-rename step.
void PublishText(const std::filesystem::path& path, const std::string& text);

}  // namespace App
