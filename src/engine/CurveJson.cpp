// Reading and writing curves in documents.
#include "engine/CurveJson.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace Engine {

namespace {

// Turns a document's array of keys into an AnimationCurve and back. CurveFromJson hands each
// element with its index to KeyFromJson, which reads either form of key through Number; the first
// bad key throws, so no partial curve is returned. The zero-based index goes into the message: a
// string as the third key's time gives "curve key 2 time is not a number".
float Number(const nlohmann::json& value, const std::string& what) {
    if (!value.is_number()) throw std::invalid_argument("curve key " + what + " is not a number");
    return value.get<float>();
}

Keyframe KeyFromJson(const nlohmann::json& key, size_t index) {
    const std::string at = std::to_string(index);
    Keyframe k;
    if (key.is_array()) {
        if (key.size() != 2 && key.size() != 4)
            throw std::invalid_argument("curve key " + at + " needs 2 or 4 numbers");
        k.time = Number(key[0], at + " time");
        k.value = Number(key[1], at + " value");
        // [0, 1] leaves both tangents at Keyframe's defaults; [0, 1, 2] was refused above, as this
        // form takes tangents only as a pair.
        if (key.size() == 4) {
            k.inTangent = Number(key[2], at + " inTangent");
            k.outTangent = Number(key[3], at + " outTangent");
        }
        return k;
    }
    if (!key.is_object())
        throw std::invalid_argument("curve key " + at + " is neither an array nor an object");
    if (!key.contains("time") || !key.contains("value"))
        throw std::invalid_argument("curve key " + at + " needs a time and a value");
    k.time = Number(key["time"], at + " time");
    k.value = Number(key["value"], at + " value");
    // Here each tangent is optional by itself; an absent one keeps Keyframe's default.
    if (key.contains("inTangent")) k.inTangent = Number(key["inTangent"], at + " inTangent");
    if (key.contains("outTangent")) k.outTangent = Number(key["outTangent"], at + " outTangent");
    return k;
}

}  // namespace

AnimationCurve CurveFromJson(const nlohmann::json& keys) {
    if (!keys.is_array()) throw std::invalid_argument("a curve is an array of keys");
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) out.push_back(KeyFromJson(keys[i], i));
    return AnimationCurve(std::move(out));
}

nlohmann::json CurveToJson(const AnimationCurve& curve) {
    nlohmann::json keys = nlohmann::json::array();
    for (const Keyframe& k : curve.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return keys;
}

}  // namespace Engine
