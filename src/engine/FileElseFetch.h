// Engine::ReadFileElseFetch: a local file's bytes, else what the web request fetches from elsewhere.
#pragma once

#include <optional>
#include <string>

namespace Engine {

// The bytes of `path` when it names a regular file (nothing when that file cannot be read: a copy there
// is never passed over for the one elsewhere); otherwise the body a blocking GET of `urlOrPath` answers
// (an http(s):// or file:// URL or a plain path), nothing on an HTTP or network error. This is how the
// shell reads from P, else from S: S may lie inside the package, where only the web request reaches.
std::optional<std::string> ReadFileElseFetch(const std::string& path, const std::string& urlOrPath);

}  // namespace Engine
