// One INI section's key-value pairs.
#include "services/IniContent.h"

namespace FileExtension {

// Pairs live in a hash map; lookups use find, not operator[], so asking for a missing key adds no
// entry.
void IniContent::AddProperty(const std::string& key, const std::string& value) {
    _properties[key] = value;
}

std::string IniContent::GetProperty(const std::string& key, const std::string& defaultValue) const {
    auto it = _properties.find(key);
    return it == _properties.end() ? defaultValue : it->second;
}

}  // namespace FileExtension
