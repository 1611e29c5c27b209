// The plain-name rule shared by the content packer and the readers of the tables it writes.
#include "engine/PlainName.h"

namespace Engine {

// Walks the name one segment at a time and returns the first broken rule as a message, or nullopt
// once the last segment passes.
std::optional<std::string> CheckPlainName(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > 1024) return "the name is longer than 1024 bytes";
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        // In "a//b" the second pass has start and slash both at 2, so the segment is empty. After
        // "a/" start equals the size, which substr accepts, and the segment is empty again.
        std::string_view segment =
            name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (segment.empty()) return "the name has an empty segment (a leading, trailing or doubled \"/\")";
        if (segment == "." || segment == "..") return "the name has a \".\" or \"..\" segment";
        // Unsigned, so the bytes of non-ASCII characters compare as 128 and above and match no
        // range.
        for (unsigned char c : segment) {
            bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
            if (!plain)
                return "the name holds a character outside A-Z, a-z, 0-9, \".\", \"_\", \"-\" and \"/\"";
        }
        if (slash == std::string_view::npos) return std::nullopt;
        start = slash + 1;
    }
}

}  // namespace Engine
