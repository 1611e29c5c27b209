// The networking code's information log: lines go to a sink the host installs (the engine log in the shell).
#pragma once

#include <functional>
#include <string_view>

namespace Net::Log {

using Sink = std::function<void(std::string_view line)>;

// Replaces the sink; an empty sink drops lines (the default, since this library knows no engine).
void SetSink(Sink sink);
// Writes one line to the sink, from any thread.
void Info(std::string_view line);

}  // namespace Net::Log
