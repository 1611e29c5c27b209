// FileExtension::IniFile: a read-only INI file, its sections in the order they first appear.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/IniContent.h"

namespace FileExtension {

class IniFile {
public:
    // A new IniFile read from the file; null when the path does not end in ".ini" (case-sensitive; a file
    // named ".ini" loads) or no regular file there can be read whole.
    static std::unique_ptr<IniFile> Load(const std::string& path);

    // The key's value in the section of that name, or `defaultValue` when the section or the key is missing.
    std::string GetValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;

    // Replaces the sections with those of the file; false, with no sections, when it cannot be read whole.
    bool LoadFromFile(const std::string& path);
    // Replaces the sections with those of the UTF-8 text: a leading byte-order mark is dropped; lines end at
    // LF, CR LF or CR; each line is trimmed of white space, cut at its first ";" and trimmed again; "[name]"
    // opens or reopens a section; "key=value" (the "=" not first) is stored in the current section.
    void LoadFromText(std::string_view text);

    const std::vector<IniContent>& Contents() const { return _contents; }

private:
    std::vector<IniContent> _contents;
    std::unordered_map<std::string, size_t> _index;  // section name -> position in _contents
};

}  // namespace FileExtension
