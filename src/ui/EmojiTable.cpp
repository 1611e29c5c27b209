// Reading the emoji table's lines.
#include "ui/EmojiTable.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace UI {
namespace {

// Turns the table's text into a map from key to square atlas cell. ParseEmojiTable cuts the text
// into lines and the lines into tab-separated fields, and ReadNumber accepts a field only when all
// of it, apart from outer blanks, is one number. A bad line is skipped without stopping the rest.
bool ReadNumber(std::string_view s, float& out) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Cells lie inside a picture: coordinates past a million pixels are no cell.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out) && std::fabs(out) <= 1e6f;
}

}  // namespace

std::unordered_map<std::string, Engine::Rect> ParseEmojiTable(std::string_view text) {
    std::unordered_map<std::string, Engine::Rect> index;
    std::vector<std::string_view> fields;
    bool header = true;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The line is consumed before any continue below, so each pass shortens the text and the
        // loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (header) {
            header = false;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        fields.clear();
        for (size_t at = 0;;) {
            size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
            if (tab == std::string_view::npos) break;
            at = tab + 1;
        }
        float x, y, size;
        // Size is tested last, once it has been read.
        if (fields.size() < 6 || fields[1].empty() || !ReadNumber(fields[3], x) ||
            !ReadNumber(fields[4], y) || !ReadNumber(fields[5], size) || size <= 0)
            continue;
        // With a repeated key emplace keeps the first line's cell.
        index.emplace(std::string(fields[1]), Engine::Rect{x, y, size, size});
    }
    return index;
}

}  // namespace UI
