// One asset bundle from the files of a source folder: asset name = file name, kind by extension.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Asset.h"

namespace App {

struct BundleFile {
    std::string assetName;         // the file's own name
    std::filesystem::path source;  // where it was read from
    Engine::AssetKind kind = Engine::AssetKind::Bytes;
};

// How a source folder gives its files their kinds, from the extension (any letter case).
using KindRule = Engine::AssetKind (*)(const std::string& fileName);

// The kinds of SRC/resources/ and the channel art: .png texture; .wav .ogg .mp3 .flac audio clip; .prefab
// object template; .mat material; .txt .json .xml .csv .lua .md .html .htm .yaml .yml text; anything else
// bytes.
Engine::AssetKind KindOfFile(const std::string& fileName);

// The kinds of SRC/assets/: .png texture; .wav .ogg audio clip; .template object template; .material
// material; .txt .json text; anything else bytes.
Engine::AssetKind KindOfAsset(const std::string& fileName);

// The regular files below `folder` (in its subfolders too when `recursive`), in asset-name order, each
// with the kind `kinds` gives it. Names starting with "." (hidden files and folders) are left out. Throws
// std::runtime_error naming both files when two of them have the same name.
std::vector<BundleFile> CollectBundleFiles(const std::filesystem::path& folder, bool recursive,
                                           KindRule kinds = KindOfFile);

// The bundle's bytes, assets in the order given. Throws std::runtime_error naming the file that cannot be
// read or does not fit its kind (a .png that is no PNG file, a template that is no JSON).
std::string BuildFolderBundle(const std::vector<BundleFile>& files);

// ASCII letters lower-cased, every other byte kept (bundle and entry names).
std::string AsciiLower(std::string s);

}  // namespace App
