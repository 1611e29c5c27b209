// A material asset: its JSON document as packed (shader name and properties are the renderer's to read).
#pragma once

#include <string>

#include "engine/Asset.h"

namespace Engine {

class Material : public Asset {
public:
    Material(std::string name, std::string json)
        : Asset(std::move(name), AssetKind::Material, std::move(json)) {}
};

}  // namespace Engine
