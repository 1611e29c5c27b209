// Reading a version manifest with pugixml: the document element by kind, one entry per child element.
#include "hotupdate/LoadXmlTools.h"

#include <algorithm>
#include <filesystem>
#include <pugixml.hpp>

const std::string LoadXmlTools::m_platformType = "Android";
std::string LoadXmlTools::resVersion;

namespace {
const char* RootName(XmlType type) {
    switch (type) {
        case XmlType::Res:
            return "ResConfig";
        case XmlType::Lua:
            return "LuaConfig";
    }
    return nullptr;
}

bool IsVersionEntry(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return name.find("resversion") != std::string::npos;
}
}  // namespace

XmlMap LoadXmlTools::GetXmlInfo(const std::string& path, XmlType type) {
    XmlMap entries;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return entries;
    const char* rootName = RootName(type);
    if (!rootName) return entries;
    pugi::xml_document document;
    // Entity references beyond XML's five are not expanded, and no outside document is ever read.
    if (!document.load_file(path.c_str(), pugi::parse_default)) return entries;
    pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != rootName) return entries;
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (m_platformType != child.attribute("ResourceType").value()) continue;
        std::string name = child.attribute("ResourceName").value();
        std::string md5 = child.attribute("ResourceMD5").value();
        if (IsVersionEntry(name)) {
            resVersion = std::move(md5);
            continue;
        }
        if (name.empty()) continue;  // names no file: there is nothing to fetch or compare
        entries.Set(name, XmlClass(std::move(md5), child.attribute("ResourceSize").value(),
                                   child.attribute("AssetBundleMD5").value()));
    }
    return entries;
}
