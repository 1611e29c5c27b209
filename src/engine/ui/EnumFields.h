// Enumerations in scene documents: written by value name ("MiddleCenter"), their values numbered from 0 in
// the order of the names.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/SceneLoader.h"

namespace Engine::UI {

// Reads `key` as one of `names`; absent leaves `out` as it is, an unknown name is an error naming it.
template <class E, size_t N>
bool ReadEnum(const nlohmann::json& fields, const char* key, E& out,
              const std::array<const char*, N>& names) {
    if (!fields.contains(key) || !fields[key].is_string()) return false;
    const std::string& name = fields[key].get_ref<const std::string&>();
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    throw SceneError(std::string("field ") + key + ": unknown value \"" + name + "\"");
}

template <class E, size_t N>
const char* EnumName(E value, const std::array<const char*, N>& names) {
    auto i = static_cast<size_t>(value);
    return i < N ? names[i] : "";
}

}  // namespace Engine::UI
