// Reading a whole regular file into memory without exceptions.
#pragma once

#include <optional>
#include <string>

namespace Engine {

// The file's bytes; nothing when it is missing, not a regular file, or cannot be read whole.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace Engine
