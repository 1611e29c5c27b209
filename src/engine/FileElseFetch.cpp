// Reading from one place, else fetching from another, the calling thread waiting.
#include "engine/FileElseFetch.h"

#include <filesystem>

#include "engine/FileRead.h"
#include "engine/WebRequest.h"

namespace Engine {

std::optional<std::string> ReadFileElseFetch(const std::string& path, const std::string& urlOrPath) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return ReadWholeFile(path);
    WebRequest request = WebRequest::Get(urlOrPath);
    request.SendAndWait();
    if (request.result() != WebRequestResult::Success) return std::nullopt;
    return request.text();
}

}  // namespace Engine
