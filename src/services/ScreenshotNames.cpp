// The screenshot's file rules.
#include "services/ScreenshotNames.h"

#include <stdexcept>

namespace ScreenshotNames {

// Works out screenshot names and folders from its arguments alone, keeping no state; whether a
// name is taken is asked through the caller's `exists`. TimeStamp feeds AutomaticName, and
// StorageRoot yields a root in the form PicturesFolder takes. std::tm counts years from 1900 and
// months from 0, hence the offsets.
std::string TimeStamp(const std::tm& t) {
    return std::to_string(t.tm_year + 1900) + std::to_string(t.tm_mon + 1) + std::to_string(t.tm_mday) +
           std::to_string(t.tm_hour) + std::to_string(t.tm_min) + std::to_string(t.tm_sec);
}

std::string AutomaticName(const std::tm& t) {
    return "Screenshot_" + TimeStamp(t) + ".png";
}

std::optional<std::string> CheckFileName(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name == "." || name == "..") return "the name \"" + std::string(name) + "\" is not a file";
    // The explicit length 3 keeps the NUL in the set; a view built from the literal alone would
    // end before it.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return "the name holds a folder separator or a NUL: it must be a plain file name";
    return std::nullopt;
}

std::optional<std::string> StorageRoot(std::string_view persistentPath) {
    // A component starts after a "/" (or at the start) and ends at the next "/" (or the end).
    for (size_t start = 0; start <= persistentPath.size();) {
        size_t end = persistentPath.find('/', start);
        if (end == std::string_view::npos) end = persistentPath.size();
        // Whole components are compared, so "Android2" does not match. In "/a/Android/x" the match
        // starts at 3, giving "/a/".
        if (persistentPath.substr(start, end - start) == "Android")
            return start == 0 ? std::nullopt : std::optional<std::string>(persistentPath.substr(0, start));
        start = end + 1;
    }
    return std::nullopt;
}

std::filesystem::path PicturesFolder(const std::string& root) {
    return std::filesystem::path(root) / "Pictures";
}

std::string FreeName(const std::filesystem::path& folder, const std::string& name,
                     const std::function<bool(const std::filesystem::path&)>& exists) {
    if (!exists(folder / name)) return name;
    // Splits at the last dot: "a.b.png" becomes "a.b_2.png", and a name without a dot gets the
    // number at its end.
    size_t dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 2; n <= 10000; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + extension;
        if (!exists(folder / candidate)) return candidate;
    }
    throw std::runtime_error("no free name for " + name + " in " + folder.string());
}

}  // namespace ScreenshotNames
