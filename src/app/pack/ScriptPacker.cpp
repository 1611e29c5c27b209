// Script bundles: one engine asset bundle per script, XORed with the build's one-byte key.
#include "app/pack/ScriptPacker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "engine/AssetBundleWriter.h"
#include "engine/AtomicFile.h"
#include "engine/FileRead.h"

namespace App {
namespace fs = std::filesystem;

// Turns a folder of Lua sources into one masked asset bundle per script plus a sorted key list,
// and turns .proto files into Lua modules. For the latter, RunProtoc leaves a descriptor set in a
// temporary file, which is read back and quoted by LuaStringLiteral. WriteProtoModules has to run
// before PackScripts if its modules are to be packed, since PackScripts lists the source folder
// once, at its start. Both throw at the first failure and leave the files written until then in
// place.
std::vector<PackedScript> PackScripts(const std::string& scriptsDir, const std::string& outDir,
                                      const std::string& platform, unsigned char xorKey) {
    if (!fs::is_directory(scriptsDir)) throw std::runtime_error("no such scripts folder: " + scriptsDir);
    std::vector<fs::path> files;
    for (auto& entry : fs::recursive_directory_iterator(scriptsDir))
        if (entry.is_regular_file() && entry.path().extension() == ".lua") files.push_back(entry.path());

    std::vector<PackedScript> packed;
    for (const fs::path& file : files) {
        std::string relative = fs::relative(file, scriptsDir).generic_string();
        PackedScript s;
        // The extension test above guarantees the four characters cut here: "ui/Login.lua" has 12,
        // and the first 8 give "ui/Login".
        s.key = relative.substr(0, relative.size() - 4);
        std::string lower = s.key;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Dots in the key become folders, so "ui.Login" is stored as "ui/login.lua.bytes.ab". The
        // key itself keeps its dots and case, and CheckScriptList repeats this mapping, so the two
        // must change together.
        std::replace(lower.begin(), lower.end(), '.', '/');
        s.fileName = lower + ".lua.bytes.ab";

        std::optional<std::string> source = Engine::ReadWholeFile(file.string());
        if (!source) throw std::runtime_error("cannot read " + file.string());
        Engine::AssetBundleWriter writer;
        // The asset inside carries only the file's own name in its original case,
        // "Login.lua.bytes" for "ui/Login.lua"; the folder shows only in the bundle's path.
        writer.AddText(file.stem().string() + ".lua.bytes", *source);
        std::string bytes = writer.ToBytes();
        // The mask covers the finished bundle, its container included, not just the script text.
        // XOR undoes itself: with key 0x5A, 0x41 becomes 0x1B, and the same step turns it back.
        for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ xorKey);
        fs::path target = fs::path(outDir) / "AssetBundles" / platform / "lua" / s.fileName;
        std::string error;
        if (!Engine::WriteFileAtomically(target, bytes, &error))
            throw std::runtime_error("cannot write " + target.string() + ": " + error);
        packed.push_back(std::move(s));
    }
    // Directory iteration has no fixed order, so sorting keeps the manifest repeatable. The
    // comparison is by byte: "ui/Login" comes before "ui/item".
    std::sort(packed.begin(), packed.end(), [](auto& a, auto& b) { return a.key < b.key; });
    std::string manifest;
    for (auto& s : packed) manifest += s.key + "\n";
    fs::path manifestPath = fs::path(outDir) / "AssetBundles" / "LuaManifest.txt";
    std::string error;
    // Written after the last bundle, so a bundle that fails leaves the previous manifest
    // untouched.
    if (!Engine::WriteFileAtomically(manifestPath, manifest, &error))
        throw std::runtime_error("cannot write " + manifestPath.string() + ": " + error);
    return packed;
}

}  // namespace App

namespace App {
namespace {
// Runs protoc with an argument list (no shell), waiting for it.
bool RunProtoc(std::vector<std::string> args) {
    std::vector<char*> argv;
    // These pointers reach into the strings of `args`, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "protoc", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // The exit code means something only after a normal exit; a protoc killed by a signal counts
    // as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

std::string LuaStringLiteral(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (std::isalnum(c) || c == ' ' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03u", c);  // three digits: never joins the next character
            out += esc;
        }
    }
    return out + "\"";
}

std::vector<std::string> WriteProtoModules(const std::string& protoDir, const std::string& scriptsDir) {
    std::vector<std::string> modules;
    if (!fs::is_directory(protoDir)) return modules;
    for (auto& entry : fs::directory_iterator(protoDir)) {
        if (entry.path().extension() != ".proto") continue;
        fs::path desc = fs::temp_directory_path() / ("vantra-pack-" + std::to_string(::getpid()) + "-" +
                                                     entry.path().stem().string() + ".desc");
        if (!RunProtoc({"protoc", "--include_imports", "--descriptor_set_out=" + desc.string(), "-I",
                        protoDir, entry.path().filename().string()}))
            throw std::runtime_error("protoc failed on " + entry.path().string());
        std::optional<std::string> bytes = Engine::ReadWholeFile(desc.string());
        // Removed before the read is checked, so a failed read leaves no temporary file behind
        // either.
        fs::remove(desc);
        if (!bytes)
            throw std::runtime_error("cannot read the descriptor set protoc wrote for " +
                                     entry.path().string());
        std::string name = entry.path().stem().string();
        fs::path module = fs::path(scriptsDir) / "proto" / (name + ".lua");
        std::string text = "-- The descriptor set of " + entry.path().filename().string() +
                           ", written by vantra pack.\nreturn " + LuaStringLiteral(*bytes) + "\n";
        std::string error;
        if (!Engine::WriteFileAtomically(module, text, &error))
            throw std::runtime_error("cannot write " + module.string() + ": " + error);
        modules.push_back("proto/" + name);
    }
    return modules;
}

}  // namespace App
