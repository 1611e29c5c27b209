// Names that are safe as a relative path on every file system and, unescaped, in a URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Null when `name` is one or more segments of [A-Za-z0-9._-] joined by "/", none of them empty, "." or
// "..", at most 1024 bytes in all; otherwise why not.
std::optional<std::string> CheckPlainName(std::string_view name);
inline bool IsPlainName(std::string_view name) {
    return !CheckPlainName(name);
}

}  // namespace Engine
