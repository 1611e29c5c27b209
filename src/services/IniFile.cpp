// Reading INI text by hand: sections, key-value pairs, ";" comments, any line ending, a dropped byte-order
// mark.
#include "services/IniFile.h"

#include "engine/FileRead.h"

namespace FileExtension {

namespace {

// The byte length of the Unicode white-space character that `s` starts with, or 0. The characters are those
// of the White_Space property (ASCII space and controls 9-13, U+0085, U+00A0, U+1680, U+2000-U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000), so a full-width space around a value goes as a space does.
size_t SpaceLength(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    if (b(0) == ' ' || (b(0) >= 0x09 && b(0) <= 0x0D)) return 1;
    if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (s.size() < 3) return 0;
    if (b(0) == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;
    if (b(0) == 0xE2 && b(1) == 0x80 &&
        ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3;
    if (b(0) == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;
    if (b(0) == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;
    return 0;
}

std::string_view Trim(std::string_view s) {
    while (size_t n = SpaceLength(s)) s.remove_prefix(n);
    for (;;) {
        size_t cut = 0;
        for (size_t n = 1; n <= 3 && n <= s.size() && cut == 0; ++n)
            if (SpaceLength(s.substr(s.size() - n)) == n) cut = n;
        if (cut == 0) return s;
        s.remove_suffix(cut);
    }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::unique_ptr<IniFile> IniFile::Load(const std::string& path) {
    if (!std::string_view(path).ends_with(".ini")) return nullptr;
    auto file = std::make_unique<IniFile>();
    if (!file->LoadFromFile(path)) return nullptr;
    return file;
}

std::string IniFile::GetValue(const std::string& section, const std::string& key,
                              const std::string& defaultValue) const {
    auto it = _index.find(section);
    return it == _index.end() ? defaultValue : _contents[it->second].GetProperty(key, defaultValue);
}

bool IniFile::LoadFromFile(const std::string& path) {
    std::optional<std::string> text = Engine::ReadWholeFile(path);
    if (!text) {
        _contents.clear();
        _index.clear();
        return false;
    }
    LoadFromText(*text);
    return true;
}

void IniFile::LoadFromText(std::string_view text) {
    _contents.clear();
    _index.clear();
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // An index, not a pointer: the list grows as sections appear.
    size_t current = std::string_view::npos;
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // CR LF is one line ending; a CR alone or an LF alone is one too.
            size_t next =
                end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
            text.remove_prefix(next);
        }
        line = Trim(line);
        // A comment runs from the first ";"; what stands before it is trimmed again, so "[a] ; x" is a
        // header.
        if (size_t semicolon = line.find(';'); semicolon != std::string_view::npos)
            line = Trim(line.substr(0, semicolon));
        if (line.empty()) continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            std::string name(line.substr(1, line.size() - 2));
            auto [it, added] = _index.try_emplace(name, _contents.size());
            if (added) _contents.emplace_back(std::move(name));
            current = it->second;
            continue;
        }
        size_t equals = line.find('=');
        // No "=", a leading "=", or a pair before the first header: the line is ignored.
        if (equals == std::string_view::npos || equals == 0 || current == std::string_view::npos) continue;
        _contents[current].AddProperty(std::string(line.substr(0, equals)),
                                       std::string(line.substr(equals + 1)));
    }
}

}  // namespace FileExtension
