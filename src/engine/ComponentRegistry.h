// Component types by name, so scene and template documents can create them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentHooks.h"

namespace Engine {

class Component;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    // `hooks` names the hooks the made components' class overrides (all, when the type is not known).
    static void Register(const std::string& typeName, Factory factory, HookMask hooks = kAllHooks);
    template <class T>
    static void Register(const std::string& typeName) {
        Register(
            typeName, [] { return std::make_unique<T>(); }, HooksOf<T>());
    }
    static std::unique_ptr<Component> Create(const std::string& typeName);
    static bool Has(const std::string& typeName);
    static std::vector<std::string> Names();
};

}  // namespace Engine
