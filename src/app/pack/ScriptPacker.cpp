// Script bundles: one engine asset bundle per script, XORed with the build's one-byte key.
#include "app/pack/ScriptPacker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/AssetBundleWriter.h"
#include "engine/AtomicFile.h"

namespace App {
namespace fs = std::filesystem;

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
        s.key = relative.substr(0, relative.size() - 4);
        std::string lower = s.key;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::replace(lower.begin(), lower.end(), '.', '/');
        s.fileName = lower + ".lua.bytes.ab";

        std::ifstream in(file, std::ios::binary);
        std::stringstream source;
        source << in.rdbuf();
        Engine::AssetBundleWriter writer;
        writer.AddText(file.stem().string() + ".lua.bytes", source.str());
        std::string bytes = writer.ToBytes();
        for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ xorKey);
        fs::path target = fs::path(outDir) / "AssetBundles" / platform / "lua" / s.fileName;
        std::string error;
        if (!Engine::WriteFileAtomically(target, bytes, &error))
            throw std::runtime_error("cannot write " + target.string() + ": " + error);
        packed.push_back(std::move(s));
    }
    std::sort(packed.begin(), packed.end(), [](auto& a, auto& b) { return a.key < b.key; });
    std::string manifest;
    for (auto& s : packed) manifest += s.key + "\n";
    fs::path manifestPath = fs::path(outDir) / "AssetBundles" / "LuaManifest.txt";
    std::string error;
    if (!Engine::WriteFileAtomically(manifestPath, manifest, &error))
        throw std::runtime_error("cannot write " + manifestPath.string() + ": " + error);
    return packed;
}

}  // namespace App
