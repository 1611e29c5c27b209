// The version-manifest reader: entries of the accepted platform, the version entry kept apart.
#pragma once

#include <string>

#include "hotupdate/XmlClass.h"

class LoadXmlTools {
public:
    // The entries of the manifest at `path`, in document order. Empty when there is no file, the file is not
    // well-formed XML or its document element is not the one `type` names ("ResConfig", "LuaConfig").
    // Only entries whose ResourceType is `m_platformType` are taken; one whose lower-cased name contains
    // "resversion" sets `resVersion` instead; one without a name names no file and is left out.
    static XmlMap GetXmlInfo(const std::string& path, XmlType type);

    static const std::string m_platformType;
    // The ResourceMD5 text of the version entry of the most recent manifest that had one.
    static std::string resVersion;
};
