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

// Compiles every .proto file of `protoDir` (with protoc, imports included) into a script module
// "proto/<name>" whose value is the descriptor set's bytes, for the scripts' pb.load(require("proto.name")).
// The modules are written beside the scripts' sources in `scriptsDir`, so PackScripts packs them.
std::vector<std::string> WriteProtoModules(const std::string& protoDir, const std::string& scriptsDir);

// A Lua long-string-free literal of arbitrary bytes: "\ddd" escapes for everything but plain letters.
std::string LuaStringLiteral(const std::string& bytes);

}  // namespace App
