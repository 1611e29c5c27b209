// Fuzz target: the INI reader on arbitrary text. Checks what any text must give: unique sections in order of
// first appearance, keys and values free of line breaks and ";", keys that are neither empty nor start with
// white space or "=", and the same sections whatever the line endings or a leading byte-order mark.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "services/IniFile.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool Clean(std::string_view s) {
    return s.find_first_of("\r\n;") == std::string_view::npos;
}

// Every section with its pairs, in order, as one comparable text.
std::string Flatten(const FileExtension::IniFile& file) {
    std::string out;
    for (const auto& content : file.Contents()) {
        out += '[' + content.Section() + "]\x01";
        std::set<std::pair<std::string, std::string>> pairs(content.Properties().begin(),
                                                            content.Properties().end());
        for (const auto& [k, v] : pairs) out += k + '\x02' + v + '\x03';
    }
    return out;
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FileExtension::IniFile file;
    file.LoadFromText(text);

    std::set<std::string> names;
    for (const auto& content : file.Contents()) {
        Require(names.insert(content.Section()).second);
        Require(Clean(content.Section()));
        for (const auto& [key, value] : content.Properties()) {
            Require(!key.empty() && key[0] != '=' && key[0] != ' ' && key[0] != '\t');
            Require(Clean(key) && Clean(value));
            // The lookup answers what the list holds.
            Require(file.GetValue(content.Section(), key, "\x01missing") == value);
        }
    }
    const std::string flat = Flatten(file);

    // CR LF and CR alone end lines as LF does.
    FileExtension::IniFile lf;
    lf.LoadFromText(Replace(Replace(std::string(text), "\r\n", "\n"), "\r", "\n"));
    Require(Flatten(lf) == flat);

    // A byte-order mark in front changes nothing (unless the text already starts with one, which it drops).
    if (!text.starts_with("\xEF\xBB\xBF")) {
        FileExtension::IniFile marked;
        marked.LoadFromText("\xEF\xBB\xBF" + std::string(text));
        Require(Flatten(marked) == flat);
    }
    return 0;
}
