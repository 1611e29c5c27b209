// Packs a folder of Lua scripts into script bundles and the script manifest, as a device reads them.
#pragma once

#include <string>
#include <vector>

namespace App {

struct PackedScript {
    std::string key;       // path below the script root without ".lua" ("ui/Login")
    std::string fileName;  // bundle file below AssetBundles/{platform}/lua/ ("ui/login.lua.bytes.ab")
};

// Writes OUT/AssetBundles/{platform}/lua/<key lower-cased>.lua.bytes.ab for every .lua file below
// `scriptsDir` (each an asset bundle with one text asset "<name>.lua.bytes", every byte XORed with
// `xorKey`) and OUT/AssetBundles/LuaManifest.txt listing the keys, one per line. Returns the scripts in
// manifest order (sorted by key). Throws std::runtime_error naming what failed.
std::vector<PackedScript> PackScripts(const std::string& scriptsDir, const std::string& outDir,
                                      const std::string& platform, unsigned char xorKey);

}  // namespace App
