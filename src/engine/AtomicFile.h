// Files replaced whole: written to a temporary file beside the target, then renamed over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// A fresh name in the target's folder for the temporary copy (hidden, unique within the process):
// "." + the target's name + ".tmp-" + the writer's process id + "-" + a counter.
std::filesystem::path TempPathBeside(const std::filesystem::path& target);

// Removes the temporary copies of `target` left by writers that no longer run (a save killed before its
// rename). A copy whose writer still runs may yet be renamed, so it stays. A copy named with this
// process's own id is removed: the caller sweeps while none of its own saves is under way, so that copy
// is from an earlier process that had the same id (a restarted container's process 1, for one). Returns
// how many were removed.
size_t RemoveLeftoverTempFiles(const std::filesystem::path& target);
// The same for every target in `folder` and, when `recursive`, in the folders below it (links to folders
// are not entered).
size_t RemoveLeftoverTempFilesIn(const std::filesystem::path& folder, bool recursive);

// Writes `bytes` to `target` so that readers see either the old file or the whole new one. Creates missing
// parent folders. On failure leaves the target as it was, removes the temporary file and returns false
// with the reason in `error` (when given).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr);

// Renames a finished temporary file onto the target (replacing it); on failure removes the temporary file.
bool CommitTempFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                    std::string* error = nullptr);

}  // namespace Engine
