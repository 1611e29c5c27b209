// The fields of a template document that name assets (an Image's sprite, an AudioSource's clip).
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/Asset.h"

namespace App {

struct AssetField {
    std::string where;       // object path and field, for messages: "Cell/Icon: Image.sprite"
    std::string assetName;   // the asset the field names
    Engine::AssetKind kind;  // the kind of asset the component reads there
};

// Every asset field of the template document `document` ({"object": {...}}, children included), in
// document order; fields holding "" name nothing and are left out. Throws std::runtime_error, saying where,
// for a document that is no template document or an asset field that is not a string.
std::vector<AssetField> AssetFieldsOf(const nlohmann::json& document);

}  // namespace App
