// Resource bundles: the bundle folders of both source folders, every asset checked against the others,
// then each bundle written and entered in the kit's table with its digest.
#include "app/pack/ResourcePacker.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "app/pack/FolderBundle.h"
#include "engine/AtomicFile.h"
#include "engine/PlainName.h"
#include "engine/ResourceTable.h"
#include "hotupdate/IMD5.h"

namespace App {
namespace fs = std::filesystem;

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return s;
}

struct BundleSource {
    fs::path folder;
    KindRule kinds;
};

// The folders that become bundles, by bundle name: SRC/assets/ with its kinds, SRC/resources/ with its own.
std::map<std::string, BundleSource> FindBundleFolders(const fs::path& src) {
    std::map<std::string, BundleSource> bundles;
    const std::pair<const char*, KindRule> roots[] = {{"assets", KindOfAsset}, {"resources", KindOfFile}};
    for (const auto& [rootName, kinds] : roots) {
        fs::path root = src / rootName;
        if (!fs::is_directory(root)) continue;
        std::vector<fs::path> entries;
        for (auto& e : fs::directory_iterator(root)) entries.push_back(e.path());
        std::sort(entries.begin(), entries.end());
        for (const fs::path& folder : entries) {
            if (folder.filename().string().starts_with(".")) continue;
            if (!fs::is_directory(folder))
                throw std::runtime_error(folder.string() + ": a resource file belongs in a bundle folder, " +
                                         root.string() + "/<bundle>/");
            std::string bundle = Lower(folder.filename().string()) + ".ab";
            if (auto why = Engine::CheckPlainName(bundle))
                throw std::runtime_error(folder.string() + ": its bundle name \"" + bundle +
                                         "\" is refused: " + *why);
            auto [it, added] = bundles.emplace(bundle, BundleSource{folder, kinds});
            if (!added)
                throw std::runtime_error(folder.string() + " and " + it->second.folder.string() +
                                         " would both be packed as " + bundle +
                                         " (bundle names are lower case)");
        }
    }
    return bundles;
}

void Write(const fs::path& target, std::string_view bytes) {
    std::string error;
    if (!Engine::WriteFileAtomically(target, bytes, &error))
        throw std::runtime_error("cannot write " + target.string() + ": " + error);
}
}  // namespace

PackedResources PackResources(const fs::path& src, const fs::path& bundleFolder) {
    std::map<std::string, BundleSource> folders = FindBundleFolders(src);
    std::map<std::string, std::vector<BundleFile>> contents;
    std::map<std::string, const BundleFile*> byName;  // every asset of every bundle
    for (const auto& [bundle, source] : folders) {
        std::vector<BundleFile>& files = contents[bundle];
        files = CollectBundleFiles(source.folder, true, source.kinds);
        for (const BundleFile& f : files) {
            auto [it, added] = byName.emplace(f.assetName, &f);
            if (!added)
                throw std::runtime_error(f.source.string() + " and " + it->second->source.string() +
                                         " have the same name; assets are found by name alone");
        }
    }

    Engine::ResourceTableWriter table;
    PackedResources packed;
    for (const auto& [bundle, files] : contents) {
        fs::path target = bundleFolder / bundle;
        Write(target, BuildFolderBundle(files));
        std::string md5 = IMD5::GetFileMD5(target.string());
        if (md5.empty()) throw std::runtime_error("cannot read back " + target.string());
        packed.bundles.push_back({bundle, fs::file_size(target), md5});
        table.AddBundle(bundle);
        table.SetMd5(bundle, md5);
        for (const BundleFile& f : files) table.Add(f.assetName, bundle);
        packed.assets += files.size();
    }
    packed.table = table.ToBytes();
    return packed;
}

}  // namespace App
