// Escaping and cutting outside text for the log.
#include "shell/LogExcerpt.h"

std::string LogExcerpt(std::string_view text, size_t keep) {
    size_t cut = text.size();
    if (cut > keep) {
        cut = keep;
        // Back over continuation bytes (at most three), so the excerpt ends before a whole character.
        for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i)
            --cut;
        if (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut = keep;  // not UTF-8
    }
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(cut + 32);
    for (unsigned char c : text.substr(0, cut)) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (cut < text.size()) out += "\u2026 (" + std::to_string(text.size()) + " bytes)";
    return out;
}
