// Files replaced whole: written to a temporary file beside the target, then renamed over it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// A fresh name in the target's folder for the temporary copy (hidden, unique within the process).
std::filesystem::path TempPathBeside(const std::filesystem::path& target);

// Writes `bytes` to `target` so that readers see either the old file or the whole new one. Creates missing
// parent folders. On failure leaves the target as it was, removes the temporary file and returns false
// with the reason in `error` (when given).
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr);

// Renames a finished temporary file onto the target (replacing it); on failure removes the temporary file.
bool CommitTempFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                    std::string* error = nullptr);

}  // namespace Engine
