// Quoting outside text for one-line log entries.
#pragma once

#include <string>
#include <string_view>

namespace App::Game {

// The text in double quotes, at most `limit` bytes of it, with quotes, backslashes and every control
// byte escaped, so that a log entry stays on one line whatever a peer sent.
std::string Quoted(std::string_view text, size_t limit = 64);

}  // namespace App::Game
