// The packer's steps: scripts, resource bundles and their table (ResourcePacker), the channel art, then the
// two manifests with every bundle's size and digest; built beside OUT and moved into place whole.
#include "app/pack/ContentPacker.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "app/pack/FolderBundle.h"
#include "app/pack/ManifestXml.h"
#include "app/pack/ResourcePacker.h"
#include "app/pack/ScriptPacker.h"
#include "engine/AtomicFile.h"
#include "engine/PlainName.h"
#include "hotupdate/IMD5.h"

namespace App {
namespace fs = std::filesystem;

namespace {

// Removes a folder when the packer leaves, however it leaves.
struct TempFolder {
    fs::path path;
    // Runs on a normal return and while an exception unwinds. The error_code form matters here: a
    // removal error thrown out of a destructor would end the process. A path that is already gone,
    // such as a tree that was moved into place, is no error.
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void Write(const fs::path& target, std::string_view bytes) {
    std::string error;
    if (!Engine::WriteFileAtomically(target, bytes, &error))
        throw std::runtime_error("cannot write " + target.string() + ": " + error);
}

// Throws unless `entryName` passes the plain-name check. `source` serves the message alone, so
// whoever runs the packer sees which file or folder to rename. Call it before the name becomes
// part of a path that is written.
void RequirePlain(const std::string& entryName, const std::string& source) {
    if (auto why = Engine::CheckPlainName(entryName))
        throw std::runtime_error(source + ": its entry name \"" + entryName + "\" is refused: " + *why);
}

// Size and digest come from the file on disk rather than from bytes in memory, so the file must be
// completely written first. An empty digest is taken as a failed read.
ManifestFile Describe(const std::string& entryName, const fs::path& file) {
    std::string md5 = IMD5::GetFileMD5(file.string());
    if (md5.empty()) throw std::runtime_error("cannot read back " + file.string());
    return {entryName, fs::file_size(file), md5};
}

// OUT may be replaced only when it holds nothing or what an earlier pack wrote.
void CheckReplaceable(const fs::path& out) {
    std::error_code ec;
    // symlink_status looks at a link itself, not at what it points to. A dangling link therefore
    // counts as present, and a link to a folder is refused by the next check instead of being
    // followed.
    if (!fs::exists(fs::symlink_status(out, ec))) return;
    if (!fs::is_directory(fs::symlink_status(out, ec)))
        throw std::runtime_error(out.string() + " is not a folder");
    if (fs::is_empty(out, ec)) return;
    // All three must be there. PackContent puts both manifests and AssetBundles into each tree it
    // builds, even when the source has no resource bundles, so its own output passes on the next
    // run.
    if (fs::is_regular_file(out / "LuaConfig.xml") && fs::is_regular_file(out / "ResConfig.xml") &&
        fs::is_directory(out / "AssetBundles"))
        return;
    throw std::runtime_error(out.string() +
                             " holds files that are not a packed tree; give a new or empty folder");
}

// The script files that will be packed (as PackScripts picks them), each checked and mapped to its source.
void CheckScripts(const fs::path& staged, const PackInput& in, PackSummary& summary) {
    // Keyed by the packed file name, so two sources that differ in letter case or in "." against
    // "/" meet on one key.
    std::map<std::string, std::string> sourceOfFile;
    for (auto& e : fs::recursive_directory_iterator(staged)) {
        if (!e.is_regular_file() || e.path().extension() != ".lua") continue;
        std::string relative = fs::relative(e.path(), staged).generic_string();
        // Drops ".lua" (4 characters). For example "UI/Main.lua" gives the key "UI/Main" and below
        // the file name "ui/main.lua.bytes", while "a.b.lua" gives "a.b" and then "a/b.lua.bytes",
        // the same name as "a/b.lua".
        std::string key = relative.substr(0, relative.size() - 4);
        std::string source = (fs::path(in.src) / "scripts" / relative).string();
        fs::path proto = fs::path(in.src) / "proto" / (fs::path(relative).stem().string() + ".proto");
        // A staged proto/x.lua with no counterpart under scripts/ came from proto/x.proto.
        // Messages then name that file, since the staged copy is temporary and means nothing to
        // the user.
        if (relative.starts_with("proto/") && !fs::exists(source) && fs::exists(proto))
            source = proto.string();
        std::string fileName = AsciiLower(key);
        std::replace(fileName.begin(), fileName.end(), '.', '/');
        fileName += ".lua.bytes";
        RequirePlain("lua/" + fileName, source);
        // emplace leaves an existing entry untouched, so on a clash `it->second` is still the
        // earlier source and the message can name both.
        auto [it, added] = sourceOfFile.emplace(fileName, source);
        if (!added)
            throw std::runtime_error(source + " and " + it->second + " would both be packed as lua/" +
                                     fileName + ".ab (bundle names are lower case, \".\" becomes \"/\")");
        if (key.find('.') != std::string::npos)
            summary.warnings.push_back(source + ": a module name with \".\" is packed as lua/" + fileName +
                                       ".ab, which a require never finds");
    }
}

// Stages the scripts, adds the message modules, checks the names and only then packs, so a bad or
// clashing name is reported before any script bundle is written. The returned entries describe the
// bundles for LuaConfig.xml.
std::vector<ManifestFile> PackScriptBundles(const PackInput& in, const fs::path& tree, PackSummary& summary) {
    if (!fs::is_directory(fs::path(in.src) / "scripts"))
        throw std::runtime_error("no scripts folder in " + in.src);
    // The message catalogues travel as script modules beside the sources: both are staged in a temporary
    // folder, so the source tree stays as it is.
    TempFolder staged{fs::temp_directory_path() / ("vantra-pack-" + std::to_string(::getpid()) + "-scripts")};
    // Clears leftovers of an earlier process that had the same id. Without this the copy below
    // would fail on the first file already there, because its options do not allow overwriting.
    fs::remove_all(staged.path);
    fs::copy(fs::path(in.src) / "scripts", staged.path, fs::copy_options::recursive);
    // Must follow the copy, which creates the staging folder, and precede CheckScripts, so that
    // the message modules are checked like the other scripts.
    WriteProtoModules((fs::path(in.src) / "proto").string(), staged.path.string());
    CheckScripts(staged.path, in, summary);
    std::vector<PackedScript> scripts =
        PackScripts(staged.path.string(), tree.string(), in.platform, in.xorKey);
    std::vector<ManifestFile> files;
    for (const PackedScript& s : scripts) {
        // The entry name lacks the ".ab" that the file on disk has: "ui/main.lua.bytes.ab" is
        // listed as "lua/ui/main.lua.bytes", while Describe below reads the full file name.
        std::string entry = "lua/" + s.fileName.substr(0, s.fileName.size() - 3);  // without ".ab"
        files.push_back(Describe(entry, tree / "AssetBundles" / in.platform / "lua" / s.fileName));
    }
    summary.scripts = scripts.size();
    return files;
}

std::vector<ManifestFile> PackResourceBundles(const PackInput& in, const fs::path& tree,
                                              PackSummary& summary) {
    fs::path bundles = tree / "AssetBundles" / in.platform / "Bundles";
    // Done even when no bundle follows: ResManifest.bin is written under AssetBundles in any case,
    // and CheckReplaceable looks for that folder on a later pack.
    fs::create_directories(bundles);
    PackedResources packed = PackResources(in.src, bundles);
    // The table sits one level above the platform folder, next to it, and is not among the entries
    // returned for ResConfig.xml.
    Write(tree / "AssetBundles" / "ResManifest.bin", packed.table);
    summary.resourceBundles = packed.bundles.size();
    summary.assets = packed.assets;
    if (packed.bundles.empty())
        summary.warnings.push_back(
            "no resource bundles: fine as S, but a device shows the retry panel for a "
            "server ResConfig.xml without entries, so vantra publish refuses this tree");
    return packed.bundles;
}

void PackChannelArt(const PackInput& in, const fs::path& tree, PackSummary& summary) {
    fs::path hotfix = fs::path(in.src) / "hotfix";
    // Channel art is optional: without a hotfix folder nothing is written and `channelArt` stays
    // false.
    if (!fs::is_directory(hotfix)) return;
    // The family comes from the settings and becomes a folder name, so the whole path is checked
    // before it is joined to the tree. A family "abc" gives "hotfixchannel/abc/hotfixtexture.ab".
    std::string path = "hotfixchannel/" + in.channelFamily + "/hotfixtexture.ab";
    RequirePlain(path, hotfix.string() + " (channel family from the settings)");
    // Subfolders are flattened into the one bundle, so two files of the same name anywhere below
    // hotfix/ stop the pack.
    Write(tree / path, BuildFolderBundle(CollectBundleFiles(hotfix, true)));
    summary.channelArt = true;
}

// The chat view's emoji table rides in the package root, where the shell reads it at start (it is not
// a hot-update file: no manifest lists it).
void PackEmojiTable(const PackInput& in, const fs::path& tree) {
    fs::path table = fs::path(in.src) / "emoji.txt";
    // A missing table is fine, but something else under that name, such as a folder, is an error.
    if (!fs::exists(table)) return;
    if (!fs::is_regular_file(table)) throw std::runtime_error(table.string() + " is not a file");
    fs::copy_file(table, tree / "emoji.txt");
}

// Replaces OUT with the finished tree: rename the old one aside, the new one in, then drop the old one.
void MoveIntoPlace(const fs::path& built, const fs::path& out) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(out, ec))) {
        fs::rename(built, out);
        return;
    }
    // Beside OUT, so that moving the old tree aside is a rename within one parent folder and
    // copies nothing. The process id keeps packs running at the same time apart.
    fs::path old = out.parent_path() / ("." + out.filename().string() + ".old-" + std::to_string(::getpid()));
    fs::remove_all(old);
    fs::rename(out, old);
    // Takes an error_code instead of throwing, so that the old tree can be put back before the
    // failure is reported.
    fs::rename(built, out, ec);
    if (ec) {
        std::error_code back;
        // An error of this rename is left in `back`, so the exception still gives the reason the
        // new tree could not be moved in.
        fs::rename(old, out, back);
        throw std::runtime_error("cannot move the packed tree to " + out.string() + ": " + ec.message());
    }
    // The new tree is in place by now, so a failure to delete the old one does not fail the pack.
    fs::remove_all(old, ec);
}
}  // namespace

// Each step writes below a temporary folder, and OUT is not touched before MoveIntoPlace. If a
// step throws, TempFolder removes the partial tree and OUT keeps what it had.
PackSummary PackContent(const PackInput& in) {
    try {
        fs::path out = fs::absolute(in.out).lexically_normal();
        // A path with a trailing slash has an empty file name: "build/out/" becomes "build/out".
        // The temporary names and the parent folder below are derived from it and would be wrong
        // otherwise.
        if (!out.has_filename()) out = out.parent_path();
        // The slash is checked separately because plain names may contain one, as the entry names
        // do, whereas the platform has to be a single folder.
        if (!Engine::IsPlainName(in.platform) || in.platform.find('/') != std::string::npos)
            throw std::runtime_error("the platform \"" + in.platform + "\" is not a plain folder name");
        // Comes before the packing, so an OUT that may not be replaced is refused before any work
        // is done.
        CheckReplaceable(out);
        fs::create_directories(out.parent_path());
        // Built in OUT's own parent folder rather than the system's temporary one, because a
        // rename cannot cross file systems.
        TempFolder tree{out.parent_path() /
                        ("." + out.filename().string() + ".packing-" + std::to_string(::getpid()))};
        fs::remove_all(tree.path);
        fs::create_directories(tree.path);

        PackSummary summary;
        std::vector<ManifestFile> scripts = PackScriptBundles(in, tree.path, summary);
        std::vector<ManifestFile> resources = PackResourceBundles(in, tree.path, summary);
        PackChannelArt(in, tree.path, summary);
        PackEmojiTable(in, tree.path);
        // The manifests come after the bundles because they list the sizes and digests read back
        // from the finished files.
        Write(tree.path / "LuaConfig.xml", ManifestXml("LuaConfig", in.resVersion, scripts));
        Write(tree.path / "ResConfig.xml", ManifestXml("ResConfig", in.resVersion, resources));
        MoveIntoPlace(tree.path, out);
        return summary;
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error(e.what());
    }
}

}  // namespace App
