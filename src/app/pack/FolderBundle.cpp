// Resource and channel-art bundles built from folders with the engine's bundle writer.
#include "app/pack/FolderBundle.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "engine/AssetBundleWriter.h"
#include "engine/FileRead.h"

namespace App {
namespace fs = std::filesystem;

namespace {
// Takes the last extension only, dot included: "Icon.PNG" gives ".png", "a.tar.gz" gives ".gz" and
// "notes" gives an empty string, which no kind table holds.
std::string LowerExtension(const std::string& fileName) {
    std::string ext = fs::path(fileName).extension().string();
    // Maps A to Z by hand, so the result does not depend on the process locale. The unsigned char
    // parameter keeps bytes above 127, as in UTF-8 names, from turning negative.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return ext;
}

// An unknown or missing extension is not an error: the file is packed as plain bytes.
Engine::AssetKind Find(const std::map<std::string, Engine::AssetKind>& kinds, const std::string& fileName) {
    auto it = kinds.find(LowerExtension(fileName));
    return it == kinds.end() ? Engine::AssetKind::Bytes : it->second;
}
}  // namespace

// The map is static, so it is built on the first call only. Its keys must be lower case with the
// dot, as LowerExtension returns them; a key like ".PNG" would never match.
Engine::AssetKind KindOfFile(const std::string& fileName) {
    static const std::map<std::string, Engine::AssetKind> kinds = {
        {".png", Engine::AssetKind::Texture},    {".wav", Engine::AssetKind::AudioClip},
        {".ogg", Engine::AssetKind::AudioClip},  {".mp3", Engine::AssetKind::AudioClip},
        {".flac", Engine::AssetKind::AudioClip}, {".prefab", Engine::AssetKind::ObjectTemplate},
        {".mat", Engine::AssetKind::Material},   {".txt", Engine::AssetKind::Text},
        {".json", Engine::AssetKind::Text},      {".xml", Engine::AssetKind::Text},
        {".csv", Engine::AssetKind::Text},       {".lua", Engine::AssetKind::Text},
        {".md", Engine::AssetKind::Text},        {".html", Engine::AssetKind::Text},
        {".htm", Engine::AssetKind::Text},       {".yaml", Engine::AssetKind::Text},
        {".yml", Engine::AssetKind::Text},
    };
    return Find(kinds, fileName);
}

// Narrower than KindOfFile, and the two are not interchangeable: "hit.mp3" is an audio clip there
// but bytes here, and object templates end in ".template" here but in ".prefab" there.
Engine::AssetKind KindOfAsset(const std::string& fileName) {
    static const std::map<std::string, Engine::AssetKind> kinds = {
        {".png", Engine::AssetKind::Texture},       {".wav", Engine::AssetKind::AudioClip},
        {".ogg", Engine::AssetKind::AudioClip},     {".template", Engine::AssetKind::ObjectTemplate},
        {".material", Engine::AssetKind::Material}, {".txt", Engine::AssetKind::Text},
        {".json", Engine::AssetKind::Text},
    };
    return Find(kinds, fileName);
}

namespace {
bool Hidden(const fs::path& p) {
    return p.filename().string().starts_with(".");
}

// One map is shared by the whole recursion, so equal names clash even when they lie in different
// subfolders.
void Collect(const fs::path& folder, bool recursive, std::map<std::string, fs::path>& byName) {
    std::vector<fs::path> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) entries.push_back(e.path());
    // A directory iterator gives no fixed order. Sorting makes the walk repeatable, so a clash
    // names the same two files in the same order each time.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& p : entries) {
        if (Hidden(p)) continue;
        if (fs::is_directory(p)) {
            if (recursive) Collect(p, true, byName);
            continue;
        }
        // Neither a folder nor a regular file, for example a socket or a dangling link: left out
        // without an error.
        if (!fs::is_regular_file(p)) continue;
        auto [it, added] = byName.emplace(p.filename().string(), p);
        if (!added)
            throw std::runtime_error(p.string() + " and " + it->second.string() +
                                     " have the same name; assets are found by name alone");
    }
}
}  // namespace

std::vector<BundleFile> CollectBundleFiles(const fs::path& folder, bool recursive, KindRule kinds) {
    std::map<std::string, fs::path> byName;
    Collect(folder, recursive, byName);
    std::vector<BundleFile> files;
    // The map iterates by name, which gives the asset order whatever the folders were: "a/z.png"
    // and "b/c.png" come out as "c.png", "z.png".
    for (auto& [name, path] : byName) files.push_back({name, path, kinds(name)});
    return files;
}

std::string BuildFolderBundle(const std::vector<BundleFile>& files) {
    Engine::AssetBundleWriter writer;
    for (const BundleFile& f : files) {
        std::optional<std::string> bytes = Engine::ReadWholeFile(f.source.string());
        if (!bytes) throw std::runtime_error("cannot read " + f.source.string());
        try {
            writer.Add(f.assetName, f.kind, *bytes);
        } catch (const std::invalid_argument& e) {
            // The writer is given the asset name but not the path, so the source file is put in
            // front of its reason here.
            throw std::runtime_error(f.source.string() + ": " + e.what());
        }
    }
    return writer.ToBytes();
}

std::string AsciiLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return s;
}

}  // namespace App
