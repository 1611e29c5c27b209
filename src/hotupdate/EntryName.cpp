// The entry-name check that runs before anything named by a server manifest is fetched.
#include "hotupdate/EntryName.h"

// Refuses a server-supplied name at the first rule it breaks, testing bytes first and then each
// segment between slashes.
std::optional<std::string> CheckEntryName(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.front() == '/') return "the name is an absolute path";
    for (unsigned char c : name) {
        if (c == '\\') return "the name holds a backslash";
        if (c < 0x20 || c == 0x7f) return "the name holds a control byte";
    }
    size_t start = 0;
    for (;;) {
        size_t slash = name.find('/', start);
        std::string_view segment =
            name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        // Catches "a//b" and also "a/": there `start` equals the length, and substr gives an empty
        // view at that position instead of throwing.
        if (segment.empty()) return "the name has an empty segment";
        if (segment == "." || segment == "..")
            return "the name has a \"" + std::string(segment) + "\" segment";
        if (slash == std::string_view::npos) return std::nullopt;
        start = slash + 1;
    }
}
