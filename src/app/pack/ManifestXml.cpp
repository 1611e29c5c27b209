// Manifest text through pugixml, so names and values are escaped as XML needs.
#include "app/pack/ManifestXml.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

namespace App {

namespace {
// Appends one Resource element. The strings may be temporaries, as the size text is, because
// pugixml copies attribute values.
void AddEntry(pugi::xml_node root, const std::string& name, const std::string& marker,
              const std::string& size, const std::string& md5) {
    pugi::xml_node e = root.append_child("Resource");
    e.append_attribute("ResourceType") = "Android";
    e.append_attribute("ResourceName") = name.c_str();
    e.append_attribute("ResourceMD5") = marker.c_str();
    e.append_attribute("ResourceSize") = size.c_str();
    e.append_attribute("AssetBundleMD5") = md5.c_str();
}
}  // namespace

std::string ManifestXml(const std::string& rootName, const std::string& resVersion,
                        std::vector<ManifestFile> files) {
    // `files` is the function's own copy, so the caller's order stays as it was. Sorting makes the
    // text independent of the order in which bundles were packed.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(rootName.c_str());
    AddEntry(root, "Data/ResVersion", resVersion, "0", "");
    for (const ManifestFile& f : files) {
        std::string lower = f.md5;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
        // A digest "AB12" is written as ResourceMD5 "ab12" and AssetBundleMD5 "AB12". The version
        // entry above puts its version in ResourceMD5 instead and has size 0 and no digest.
        AddEntry(root, f.name, lower, std::to_string(f.size), f.md5);
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace App
