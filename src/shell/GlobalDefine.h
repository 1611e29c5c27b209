// Values derived once from the build settings (content-server URLs, bundle suffix, channel family).
#pragma once

#include <string>

class GlobalDefine {
public:
    // The first read of any value derives them all from the settings as they are at that moment.
    static const std::string& ABSuffix();
    static const std::string& ossPath();
    static const std::string& _hotfixServerPath();
    static const std::string& serverPath();
    static const std::string& ChannelStr();
    static bool isDownAll();
    static void SetIsDownAll(bool value);
    // Forgets the derived values so the next read derives them again (a new process, in tests).
    static void Reset();
};
