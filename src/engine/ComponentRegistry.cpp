// The name-to-factory table of component types.
#include "engine/ComponentRegistry.h"

#include <map>

#include "engine/Component.h"

namespace Engine {
namespace {
std::map<std::string, ComponentRegistry::Factory>& Table() {
    static std::map<std::string, ComponentRegistry::Factory> table;
    return table;
}
}  // namespace

void ComponentRegistry::Register(const std::string& typeName, Factory factory) {
    Table()[typeName] = std::move(factory);
}
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Table().find(typeName);
    return it == Table().end() ? nullptr : it->second();
}
bool ComponentRegistry::Has(const std::string& typeName) { return Table().count(typeName) > 0; }
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [name, factory] : Table()) names.push_back(name);
    return names;
}

}  // namespace Engine
