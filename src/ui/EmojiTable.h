// The emoji table's text read into an index: key ("[smile]") to its cell in the emoji atlas picture.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Math.h"

namespace UI {

// Lines separated by LF; the first is a header and empty lines are skipped; fields are tab-separated, field
// 1 the key and fields 3, 4, 5 the cell's x, y (pixels from the atlas's top left) and size. A line with
// fewer fields or numbers that do not read is left out.
std::unordered_map<std::string, Engine::Rect> ParseEmojiTable(std::string_view text);

// The places of the keys ("[" letters and digits "]") in `text` that the index holds, in order.
struct EmojiMatch {
    size_t start = 0;
    size_t length = 0;
    Engine::Rect cell;
};
template <class Out>
void FindEmojiKeys(std::string_view text, const std::unordered_map<std::string, Engine::Rect>& index,
                   Out&& out);

}  // namespace UI

namespace UI {

inline bool IsEmojiNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <class Out>
void FindEmojiKeys(std::string_view text, const std::unordered_map<std::string, Engine::Rect>& index,
                   Out&& out) {
    std::string key;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '[') continue;
        size_t j = i + 1;
        while (j < text.size() && IsEmojiNameChar(text[j])) ++j;
        if (j == i + 1 || j >= text.size() || text[j] != ']') continue;
        key.assign(text.substr(i, j + 1 - i));
        if (auto it = index.find(key); it != index.end()) {
            out(EmojiMatch{i, j + 1 - i, it->second});
            i = j;
        }
    }
}

}  // namespace UI
