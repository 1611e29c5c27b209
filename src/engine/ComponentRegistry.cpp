// The name-to-factory table of component types.
#include "engine/ComponentRegistry.h"

#include <map>

#include "engine/Component.h"

namespace Engine {
namespace {
// Keeps one process-wide map from type name to a factory and a hook mask; Create runs the factory
// and stamps the stored mask on the component it made.
struct Entry {
    ComponentRegistry::Factory factory;
    HookMask hooks;
};
std::map<std::string, Entry>& Table() {
    // Built on first use, so a registration made during another file's static initialisation finds
    // the map ready.
    static std::map<std::string, Entry> table;
    return table;
}
}  // namespace

void ComponentRegistry::Register(const std::string& typeName, Factory factory, HookMask hooks) {
    // Registering a name again replaces its earlier factory and mask.
    Table()[typeName] = Entry{std::move(factory), hooks};
}
std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) {
    auto it = Table().find(typeName);
    if (it == Table().end()) return nullptr;
    std::unique_ptr<Component> component = it->second.factory();
    if (component) component->_hooks = it->second.hooks;
    return component;
}
bool ComponentRegistry::Has(const std::string& typeName) {
    return Table().count(typeName) > 0;
}
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> names;
    for (auto& [name, factory] : Table()) names.push_back(name);
    return names;
}

}  // namespace Engine
