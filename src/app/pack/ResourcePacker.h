// The resource bundles of a source tree (SRC/assets/<bundle>/, SRC/resources/<bundle>/) and the kit's table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/pack/ManifestXml.h"

namespace App {

struct PackedResources {
    std::vector<ManifestFile> bundles;  // for the resource manifest, as written below the bundle folder
    std::string table;                  // ResManifest.bin: each asset's bundle, each bundle's MD5 and needs
    size_t assets = 0;
};

// Writes one bundle per top folder of SRC/assets/ and SRC/resources/ (`UI/` gives `ui.ab`) into
// `bundleFolder`. Throws std::runtime_error naming the files or folders at fault: a folder name that is
// not plain, two folders of one bundle, a loose file, two assets of one name, a file that does not fit
// its kind, audio that does not decode, a template field naming an asset nothing packs.
PackedResources PackResources(const std::filesystem::path& src, const std::filesystem::path& bundleFolder);

}  // namespace App
