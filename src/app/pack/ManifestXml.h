// The version manifests the packer writes (docs/manifest-format.md): one entry per bundle file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace App {

struct ManifestFile {
    std::string name;  // the entry name (ResourceName)
    uint64_t size = 0;
    std::string md5;  // upper-case hexadecimal
};

// The XML text of a manifest whose document element is `rootName` ("LuaConfig", "ResConfig"): first the
// version entry "Data/ResVersion" carrying `resVersion`, then the files in name order, each with its size,
// its MD5 in upper case and, as change marker, the same MD5 in lower case. The same input gives the same
// bytes.
std::string ManifestXml(const std::string& rootName, const std::string& resVersion,
                        std::vector<ManifestFile> files);

}  // namespace App
