// FileExtension::IniContent: one section of an INI file, its key-value pairs compared exactly.
#pragma once

#include <string>
#include <unordered_map>

namespace FileExtension {

class IniContent {
public:
    explicit IniContent(std::string section) : _section(std::move(section)) {}

    const std::string& Section() const { return _section; }
    // Stores the value, replacing an earlier value of the same key.
    void AddProperty(const std::string& key, const std::string& value);
    // The stored value, or `defaultValue` when the key is missing.
    std::string GetProperty(const std::string& key, const std::string& defaultValue) const;
    const std::unordered_map<std::string, std::string>& Properties() const { return _properties; }

private:
    std::string _section;
    std::unordered_map<std::string, std::string> _properties;
};

}  // namespace FileExtension
