// The asset object of each kind, as bundles make them.
#include "engine/Asset.h"
#include "engine/AudioClip.h"
#include "engine/Material.h"
#include "engine/ObjectTemplate.h"
#include "engine/Texture.h"

namespace Engine {

// Picks the class that represents an asset's kind and moves the name and data into it, so callers
// handle the result as an Asset whatever its kind. Only textures and plain assets receive the
// width and height.
std::unique_ptr<Asset> MakeAsset(std::string name, AssetKind kind, std::string data, int width, int height) {
    switch (kind) {
        case AssetKind::Texture:
            return std::make_unique<Texture>(std::move(name), std::move(data), width, height);
        case AssetKind::AudioClip:
            return std::make_unique<AudioClip>(std::move(name), std::move(data));
        case AssetKind::Material:
            return std::make_unique<Material>(std::move(name), std::move(data));
        case AssetKind::ObjectTemplate:
            return std::make_unique<ObjectTemplate>(std::move(name), std::move(data));
        // Text and Bytes land here, as would a kind added without a case of its own.
        default:
            return std::make_unique<Asset>(std::move(name), kind, std::move(data), width, height);
    }
}

}  // namespace Engine
