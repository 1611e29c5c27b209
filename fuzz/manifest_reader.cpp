// libFuzzer target: outside bytes read as a version manifest of either kind never crash the reader, and the
// map it returns holds exactly the accepted, named, non-version entries, in order of first appearance,
// each with the values of its last appearance.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "hotupdate/LoadXmlTools.h"

namespace {
bool IsVersionName(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name.find("resversion") != std::string::npos;
}

// The entries as a second, plain reading of the same document expects them.
std::vector<std::pair<std::string, XmlClass>> Expected(const std::string& path, const char* rootName) {
    std::vector<std::pair<std::string, XmlClass>> entries;
    pugi::xml_document document;
    if (!document.load_file(path.c_str())) return entries;
    pugi::xml_node root = document.document_element();
    if (std::string(root.name()) != rootName) return entries;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string(child.attribute("ResourceType").value()) != "Android") continue;
        std::string name = child.attribute("ResourceName").value();
        if (name.empty() || IsVersionName(name)) continue;
        XmlClass entry(child.attribute("ResourceMD5").value(), child.attribute("ResourceSize").value(),
                       child.attribute("AssetBundleMD5").value());
        bool seen = false;
        for (auto& [n, e] : entries)
            if (n == name) {
                e = entry;
                seen = true;
            }
        if (!seen) entries.emplace_back(name, entry);
    }
    return entries;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One scratch file per fuzzing process, removed when it exits.
    static const std::string path = [] {
        static std::string p = (std::filesystem::temp_directory_path() /
                                ("vantra-fuzz-manifest-" + std::to_string(::getpid()) + ".xml"))
                                   .string();
        std::atexit([] { std::remove(p.c_str()); });
        return p;
    }();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (auto [type, rootName] :
         {std::pair{XmlType::Lua, "LuaConfig"}, std::pair{XmlType::Res, "ResConfig"}}) {
        XmlMap map = LoadXmlTools::GetXmlInfo(path, type);
        std::vector<std::pair<std::string, XmlClass>> got;
        for (const auto& [name, entry] : map) {
            if (name.empty() || IsVersionName(name)) __builtin_trap();
            if (map.Find(name) != &entry) __builtin_trap();
            got.emplace_back(name, entry);
        }
        if (got != Expected(path, rootName)) __builtin_trap();
    }
    return 0;
}
