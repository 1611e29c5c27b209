// The packed tree read through the device's own manifest reader, each named bundle checked on disk.
#include "app/publish/PublishPlan.h"

#include <algorithm>
#include <stdexcept>

#include "engine/FileRead.h"
#include "engine/PlainName.h"
#include "engine/ResourceTable.h"
#include "hotupdate/IMD5.h"
#include "hotupdate/LoadXmlTools.h"

namespace App {
namespace fs = std::filesystem;

// Checks a packed tree and lists what to publish from it, in order. PlanPublish runs CheckManifest
// on each XML manifest, which yields the bundle paths and fills an entry map. Those maps then let
// CheckScriptList and CheckResourceTable confirm that the names in the other two manifests have
// entries. A failed check throws, so a returned plan has passed them all; missing channel art only
// adds a warning. The four names given here close the plan, and PublishFiles uses the same list to
// recognise manifests.
const std::vector<std::string>& ManifestFiles() {
    static const std::vector<std::string> files = {
        "AssetBundles/LuaManifest.txt", "AssetBundles/ResManifest.bin", "LuaConfig.xml", "ResConfig.xml"};
    return files;
}

namespace {
std::string Lower(std::string s) {
    // Only A to Z change, whatever the locale; other bytes pass through as they are.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return s;
}

// The entries of one manifest, each bundle checked; returns the bundles' relative paths in manifest order.
std::vector<std::string> CheckManifest(const fs::path& tree, const std::string& manifest, XmlType type,
                                       const std::string& folder, const std::string& suffix,
                                       XmlMap& entries) {
    fs::path path = tree / manifest;
    if (!fs::is_regular_file(path))
        throw std::runtime_error(path.string() + " is missing: not a packed tree");
    entries = LoadXmlTools::GetXmlInfo(path.string(), type);
    if (entries.empty())
        throw std::runtime_error(path.string() +
                                 " has no entries a device accepts; a device shows the retry panel for it");
    std::vector<std::string> files;
    for (const auto& [name, entry] : entries) {
        // The name is checked before it becomes part of a path on disk below.
        if (auto why = Engine::CheckPlainName(name))
            throw std::runtime_error(path.string() + ": entry \"" + name + "\": " + *why);
        // For scripts, "lua/ui/login.lua.bytes" becomes
        // "AssetBundles/Android/lua/ui/login.lua.bytes.ab"; resource entries already hold the full
        // bundle name, so their suffix is empty.
        std::string relative = folder + name + suffix;
        fs::path file = tree / relative;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            throw std::runtime_error(path.string() + ": entry \"" + name + "\" has no file " + file.string());
        // Sizes are compared as decimal text, so an entry with leading zeros or spaces would not
        // match. This cheap test also spares the digest of a file whose length is already wrong.
        if (std::to_string(fs::file_size(file)) != entry.size)
            throw std::runtime_error(file.string() + " is " + std::to_string(fs::file_size(file)) +
                                     " bytes, its entry in " + manifest + " says " + entry.size);
        if (IMD5::GetFileMD5(file.string()) != entry.abMD5)
            throw std::runtime_error(file.string() + " does not have the digest its entry in " + manifest +
                                     " gives");
        files.push_back(relative);
    }
    return files;
}

void CheckScriptList(const fs::path& tree, const XmlMap& lua) {
    fs::path path = tree / "AssetBundles" / "LuaManifest.txt";
    std::optional<std::string> text = Engine::ReadWholeFile(path.string());
    if (!text) throw std::runtime_error(path.string() + " is missing: not a packed tree");
    size_t start = 0;
    // After a final line break `start` equals the size, which substr accepts and answers with an
    // empty key. For "ui/Login\n" the break is at 8, the next start is 9, nothing more is found
    // and the loop ends.
    while (start <= text->size()) {
        size_t end = text->find_first_of("\r\n", start);
        std::string key = text->substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Either line break character ends a key, so "\r\n" produces an empty one in between,
        // skipped here along with blank lines.
        if (!key.empty()) {
            std::string entry = Lower(key);
            // Follows the file naming of PackScripts: "ui/Login" is looked up as
            // "lua/ui/login.lua.bytes", and "proto.Item" as "lua/proto/item.lua.bytes".
            std::replace(entry.begin(), entry.end(), '.', '/');
            entry = "lua/" + entry + ".lua.bytes";
            if (!lua.Contains(entry))
                throw std::runtime_error(path.string() + ": script \"" + key + "\" has no entry " + entry +
                                         " in LuaConfig.xml, so no device would download it");
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void CheckResourceTable(const fs::path& tree, const XmlMap& res) {
    fs::path path = tree / "AssetBundles" / "ResManifest.bin";
    std::string error;
    auto table = Engine::ResourceTable::LoadFromFile(path.string(), &error);
    if (!table) throw std::runtime_error(path.string() + ": " + error);
    // The check goes one way: a ResConfig.xml entry that the table does not mention is accepted.
    for (const std::string& bundle : table->bundles())
        if (!res.Contains(bundle))
            throw std::runtime_error(path.string() + ": bundle \"" + bundle +
                                     "\" has no entry in ResConfig.xml, so no device would download it");
}
}  // namespace

PublishPlan PlanPublish(const fs::path& tree, const std::string& channelFamily) {
    if (!fs::is_directory(tree)) throw std::runtime_error("no such folder: " + tree.string());
    PublishPlan plan;
    XmlMap lua, res;
    plan.files = CheckManifest(tree, "LuaConfig.xml", XmlType::Lua, "AssetBundles/Android/", ".ab", lua);
    std::vector<std::string> resources =
        CheckManifest(tree, "ResConfig.xml", XmlType::Res, "AssetBundles/Android/Bundles/", "", res);
    plan.files.insert(plan.files.end(), resources.begin(), resources.end());
    // Both checks need the maps that the CheckManifest calls above have filled.
    CheckScriptList(tree, lua);
    CheckResourceTable(tree, res);

    // The channel art of every family the tree has.
    std::vector<std::string> art;
    // The art folder is optional; without it the list stays empty and only the warning below
    // results.
    if (fs::is_directory(tree / "hotfixchannel"))
        for (auto& e : fs::recursive_directory_iterator(tree / "hotfixchannel"))
            if (e.is_regular_file() && !e.path().filename().string().starts_with("."))
                art.push_back(fs::relative(e.path(), tree).generic_string());
    // The directory walk has no fixed order; sorting gives the same plan for the same tree.
    std::sort(art.begin(), art.end());
    for (const std::string& a : art)
        if (!Engine::IsPlainName(a))
            throw std::runtime_error((tree / a).string() + ": the name is not plain");
    if (std::find(art.begin(), art.end(), "hotfixchannel/" + channelFamily + "/hotfixtexture.ab") ==
        art.end())
        plan.warnings.push_back(
            "the tree has no hotfixchannel/" + channelFamily +
            "/hotfixtexture.ab: devices of this channel keep the art they were packed with");
    plan.files.insert(plan.files.end(), art.begin(), art.end());
    // The manifests must stay last, because PublishFiles flushes the bundle folders when it meets
    // the first of them. Both calls return the same static vector, so the two iterators belong
    // together.
    plan.files.insert(plan.files.end(), ManifestFiles().begin(), ManifestFiles().end());
    return plan;
}

}  // namespace App
