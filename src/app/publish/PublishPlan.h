// What a publish copies, and in which order: checked against the packed tree before anything is copied.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace App {

struct PublishPlan {
    // Paths relative to the tree, in publish order: script bundles, resource bundles, the channel art, then
    // AssetBundles/LuaManifest.txt, AssetBundles/ResManifest.bin, LuaConfig.xml and ResConfig.xml last.
    std::vector<std::string> files;
    std::vector<std::string> warnings;
};

// The relative paths of the four files a device fetches before any bundle, in publish order.
const std::vector<std::string>& ManifestFiles();

// Reads the tree as a device would and refuses it, with std::runtime_error naming the file at fault, unless
// every manifest entry has a plain name and its bundle is in the tree with the entry's size and digest,
// neither manifest is without entries (a device shows the retry panel for such a server manifest), every
// script of LuaManifest.txt has an entry, and every bundle of ResManifest.bin has one.
// `channelFamily` only decides the warning for a tree without that channel's art.
PublishPlan PlanPublish(const std::filesystem::path& tree, const std::string& channelFamily);

}  // namespace App
