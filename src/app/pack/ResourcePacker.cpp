// Resource bundles: the bundle folders of both source folders, every asset checked against the others,
// then each bundle written and entered in the kit's table with its digest.
#include "app/pack/ResourcePacker.h"

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "app/pack/AudioDecodeCheck.h"
#include "app/pack/FolderBundle.h"
#include "app/pack/TemplateAssets.h"
#include "engine/AtomicFile.h"
#include "engine/FileRead.h"
#include "engine/PlainName.h"
#include "engine/ResourceTable.h"
#include "hotupdate/IMD5.h"

namespace App {
namespace fs = std::filesystem;

namespace {

// Keeps a folder together with the kind rule of the root it was found in, since the same extension
// can mean different kinds under assets/ and resources/.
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
        // Either root may be missing. With both missing the result is empty and no bundle is
        // written.
        if (!fs::is_directory(root)) continue;
        std::vector<fs::path> entries;
        for (auto& e : fs::directory_iterator(root)) entries.push_back(e.path());
        // Fixes the order in which folders are met, and with it which folder a clash message names
        // first.
        std::sort(entries.begin(), entries.end());
        for (const fs::path& folder : entries) {
            if (folder.filename().string().starts_with(".")) continue;
            if (!fs::is_directory(folder))
                throw std::runtime_error(folder.string() + ": a resource file belongs in a bundle folder, " +
                                         root.string() + "/<bundle>/");
            // "UI" gives "ui.ab". Both roots share the one map, so assets/UI and resources/ui
            // clash and are refused rather than merged.
            std::string bundle = AsciiLower(folder.filename().string()) + ".ab";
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

// `file` points into the vectors that PackResources keeps in `contents`; those must not grow or be
// reassigned while such pointers are in use.
struct PackedAsset {
    const BundleFile* file;
    std::string bundle;
};

std::string ReadSource(const BundleFile& f) {
    std::optional<std::string> bytes = Engine::ReadWholeFile(f.source.string());
    if (!bytes) throw std::runtime_error("cannot read " + f.source.string());
    return *bytes;
}

// The bundles a template's bundle needs beside it: those holding the assets its fields name.
void AddTemplateNeeds(const PackedAsset& t, const std::map<std::string, PackedAsset>& byName,
                      std::map<std::string, std::set<std::string>>& needs) {
    // With exceptions switched off, the parser returns a discarded value for malformed text, which
    // lets the error name the source file.
    nlohmann::json document = nlohmann::json::parse(ReadSource(*t.file), nullptr, false);
    if (document.is_discarded()) throw std::runtime_error(t.file->source.string() + ": is not JSON");
    std::vector<AssetField> fields;
    try {
        fields = AssetFieldsOf(document);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(t.file->source.string() + ": " + e.what());
    }
    for (const AssetField& field : fields) {
        // `byName` must already hold the assets of every bundle, because a field may name an asset
        // in a bundle that sorts later.
        auto it = byName.find(field.assetName);
        if (it == byName.end())
            throw std::runtime_error(t.file->source.string() + ": " + field.where + " names \"" +
                                     field.assetName + "\", which is no packed asset");
        // A matching name is not enough: the asset must also have the kind the field asks for, so
        // a field that wants a texture cannot name an audio clip.
        if (it->second.file->kind != field.kind)
            throw std::runtime_error(
                t.file->source.string() + ": " + field.where + " names \"" + field.assetName + "\" (kind " +
                Engine::AssetKindName(it->second.file->kind) + ", " + it->second.file->source.string() +
                "), where the component reads kind " + Engine::AssetKindName(field.kind));
        // A bundle is not listed as its own need, and the set drops repeats: two fields in ui.ab
        // naming assets of common.ab add common.ab once.
        if (it->second.bundle != t.bundle) needs[t.bundle].insert(it->second.bundle);
    }
}

void Write(const fs::path& target, std::string_view bytes) {
    std::string error;
    if (!Engine::WriteFileAtomically(target, bytes, &error))
        throw std::runtime_error("cannot write " + target.string() + ": " + error);
}
}  // namespace

// Works in three passes: collect the files of each bundle, check the assets against each other,
// then write. The checks need the full name index, and a failed check leaves no bundle behind.
PackedResources PackResources(const fs::path& src, const fs::path& bundleFolder) {
    std::map<std::string, BundleSource> folders = FindBundleFolders(src);
    std::map<std::string, std::vector<BundleFile>> contents;
    std::map<std::string, PackedAsset> byName;  // every asset of every bundle
    for (const auto& [bundle, source] : folders) {
        // A reference into a std::map stays valid when later bundles are inserted, so the pointers
        // to `f` taken below remain good. The vector is filled before the first pointer is taken
        // and not changed afterwards.
        std::vector<BundleFile>& files = contents[bundle];
        files = CollectBundleFiles(source.folder, true, source.kinds);
        for (const BundleFile& f : files) {
            // CollectBundleFiles has already refused equal names within one bundle; this catches
            // them across bundles.
            auto [it, added] = byName.emplace(f.assetName, PackedAsset{&f, bundle});
            if (!added)
                throw std::runtime_error(f.source.string() + " and " + it->second.file->source.string() +
                                         " have the same name; assets are found by name alone");
        }
    }

    // Checked before anything is written: audio the device's mixer plays, template fields that find
    // their assets.
    std::unique_ptr<AudioDecodeCheck> audio;
    std::map<std::string, std::set<std::string>> needs;
    for (const auto& [name, asset] : byName) {
        if (asset.file->kind == Engine::AssetKind::AudioClip) {
            // Created at the first clip and then reused, so a pack without audio does not open the
            // mixer at all.
            if (!audio) audio = std::make_unique<AudioDecodeCheck>();
            if (auto why = audio->WhyNotDecoded(ReadSource(*asset.file)))
                throw std::runtime_error(asset.file->source.string() +
                                         ": SDL_mixer cannot decode this audio clip: " + *why);
        } else if (asset.file->kind == Engine::AssetKind::ObjectTemplate) {
            AddTemplateNeeds(asset, byName, needs);
        }
    }

    Engine::ResourceTableWriter table;
    PackedResources packed;
    // Goes by bundle name, which keeps the table and the list in the same order on each run. A
    // folder without files still has an entry here and so becomes a bundle too.
    for (const auto& [bundle, files] : contents) {
        fs::path target = bundleFolder / bundle;
        Write(target, BuildFolderBundle(files));
        // Hashes the file as written; the same digest goes into the manifest entry and the table,
        // so the two agree.
        std::string md5 = IMD5::GetFileMD5(target.string());
        if (md5.empty()) throw std::runtime_error("cannot read back " + target.string());
        packed.bundles.push_back({bundle, fs::file_size(target), md5});
        table.AddBundle(bundle);
        table.SetMd5(bundle, md5);
        for (const BundleFile& f : files) table.Add(f.assetName, bundle);
        // A need can name a bundle this loop has not reached yet: with a.ab needing ui.ab, the
        // dependency is added before AddBundle is called for ui.ab.
        for (const std::string& need : needs[bundle]) table.AddDependency(bundle, need);
        packed.assets += files.size();
    }
    packed.table = table.ToBytes();
    return packed;
}

}  // namespace App
