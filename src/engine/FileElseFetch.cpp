// Reading from one place, else fetching from another, the calling thread waiting.
#include "engine/FileElseFetch.h"

#include <filesystem>

#include "engine/FileRead.h"
#include "engine/WebRequest.h"

namespace Engine {

std::optional<std::string> ReadFileElseFetch(const std::string& path, const std::string& urlOrPath) {
    // Read first, asking only when that fails: the common case, a file that is there, costs no extra stat.
    if (std::optional<std::string> bytes = ReadWholeFile(path)) return bytes;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return std::nullopt;  // there but unreadable
    WebRequest request = WebRequest::Get(urlOrPath);
    request.SendAndWait();
    if (request.result() != WebRequestResult::Success) return std::nullopt;
    return request.text();
}

}  // namespace Engine
