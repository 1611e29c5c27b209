// Escaping peer-supplied text for the log.
#include "app/gameserver/logic/LogText.h"

#include <cstdio>

namespace App::Game {

// Copies at most limit bytes of the input, one by one; the limit counts bytes before escaping, so
// the result can be longer.
std::string Quoted(std::string_view text, size_t limit) {
    std::string out = "\"";
    size_t shown = text.size() < limit ? text.size() : limit;
    for (size_t i = 0; i < shown; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            // Room for four characters, such as \x0a for a newline, and the terminating null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    // The dots follow the closing quote, so a cut text differs from one that itself ends in dots.
    if (shown < text.size()) out += "...";
    return out;
}

}  // namespace App::Game
