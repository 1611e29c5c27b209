// One asset loaded from a bundle: its kind and bytes (text, raw bytes, PNG file, audio file or JSON text).
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>

#include "engine/Object.h"

namespace Engine {

// The numbers are the kind bytes of the bundle format.
enum class AssetKind : uint8_t {
    Text = 1,
    Bytes = 2,
    Texture = 3,
    AudioClip = 4,
    ObjectTemplate = 5,
    Material = 6
};

const char* AssetKindName(AssetKind kind);

class Asset : public Object {
public:
    Asset(std::string name, AssetKind kind, std::string data, int width = 0, int height = 0);

    const std::string& name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    AssetKind kind() const { return _kind; }
    // The payload as stored: a texture's PNG file, an audio clip's encoded file, a template's JSON text.
    const std::string& text() const { return _data; }
    std::span<const uint8_t> bytes() const {
        return {reinterpret_cast<const uint8_t*>(_data.data()), _data.size()};
    }
    // Textures only; 0 otherwise.
    int width() const { return _width; }
    int height() const { return _height; }
    // Object templates and materials: the parsed document (their text is valid JSON in any open bundle).
    nlohmann::json json() const;

private:
    std::string _name;
    AssetKind _kind;
    std::string _data;
    int _width;
    int _height;
};

// The object of the asset's kind: Texture, AudioClip, Material, or a plain Asset for the other kinds.
std::unique_ptr<Asset> MakeAsset(std::string name, AssetKind kind, std::string data, int width = 0,
                                 int height = 0);

}  // namespace Engine
