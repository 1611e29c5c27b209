// Builds asset bundles (format in docs/bundle-format.md): assets added in order, written as bytes or a file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/Asset.h"

namespace Engine {

// Every Add checks its asset as a reader would and throws std::invalid_argument, naming the asset, when
// the name is empty, too long or already used, or the payload does not fit the kind.
class AssetBundleWriter {
public:
    void AddText(const std::string& name, std::string_view text);
    void AddBytes(const std::string& name, std::string_view bytes);
    // A PNG file; its width and height are read from its header.
    void AddTexture(const std::string& name, std::string_view png);
    // An encoded audio file (WAV, Ogg Vorbis, ...), stored as it is.
    void AddAudioClip(const std::string& name, std::string_view encoded);
    void AddObjectTemplate(const std::string& name, std::string_view json);
    void AddMaterial(const std::string& name, std::string_view json);
    void Add(const std::string& name, AssetKind kind, std::string_view data);

    size_t count() const { return _assets.size(); }
    std::string ToBytes() const;
    // Replaces the file at `path` whole (temporary file, then rename); false with the reason on failure.
    bool WriteFile(const std::string& path, std::string* error = nullptr) const;

private:
    struct Pending {
        std::string name;
        AssetKind kind;
        uint32_t width;
        uint32_t height;
        std::string data;
    };
    std::vector<Pending> _assets;
    std::unordered_set<std::string> _names;
};

}  // namespace Engine
