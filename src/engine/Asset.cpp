// Loaded assets.
#include "engine/Asset.h"

#include <nlohmann/json.hpp>

namespace Engine {

// Gives asset kinds readable names and lets an asset, which keeps its payload as unparsed text,
// hand it out as a JSON document on request.
const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Text:
            return "text";
        case AssetKind::Bytes:
            return "bytes";
        case AssetKind::Texture:
            return "texture";
        case AssetKind::AudioClip:
            return "audio clip";
        case AssetKind::ObjectTemplate:
            return "object template";
        case AssetKind::Material:
            return "material";
    }
    return "unknown";
}

Asset::Asset(std::string name, AssetKind kind, std::string data, int width, int height)
    : _name(std::move(name)), _kind(kind), _data(std::move(data)), _width(width), _height(height) {}

// Parses again on every call, so keep the result when reading several fields. With exceptions
// turned off, invalid text gives a discarded value rather than a throw.
nlohmann::json Asset::json() const {
    return nlohmann::json::parse(_data, nullptr, false);
}

}  // namespace Engine
