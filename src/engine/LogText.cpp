// NUL escaping for written log lines.
#include "engine/LogText.h"

namespace Engine {

std::string EscapeNulInLogText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\0')
            out += "\\x00";
        else
            out += c;
    }
    return out;
}

}  // namespace Engine
