// Enumerations in scene documents: written by value name ("LeftToRight"); a number is taken as the value.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/SceneLoader.h"

namespace Engine::UI {

template <class E>
using EnumNames = std::vector<std::pair<const char*, E>>;

// Reads f[key] into `out` when present; an unknown name or number is an error naming the field.
template <class E>
bool ReadEnum(const nlohmann::json& f, const char* key, const EnumNames<E>& names, E& out) {
    if (!f.contains(key)) return false;
    const nlohmann::json& v = f[key];
    for (const auto& [name, value] : names)
        if ((v.is_string() && v.get<std::string>() == name) ||
            (v.is_number_integer() && v.get<long long>() == static_cast<long long>(value))) {
            out = value;
            return true;
        }
    std::string names_;
    for (const auto& entry : names) names_ += std::string(names_.empty() ? "" : ", ") + entry.first;
    throw SceneError(std::string("field ") + key + ": unknown value " + v.dump() + " (one of " + names_ +
                     ")");
}

// The name scene documents use for a value.
template <class E>
const char* EnumName(const EnumNames<E>& names, E value) {
    for (const auto& [name, v] : names)
        if (v == value) return name;
    return "";
}

}  // namespace Engine::UI
