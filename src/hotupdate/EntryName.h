// Manifest entry names as the device takes them: a relative path that stays inside its bundle folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Null when `name` can name a file below a bundle folder; otherwise why not: it is empty, absolute, holds a
// backslash or a control byte, or has an empty, "." or ".." segment between its "/".
std::optional<std::string> CheckEntryName(std::string_view name);
