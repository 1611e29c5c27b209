// Derivation of the content-server URLs from the build settings.
#include "shell/GlobalDefine.h"

#include <optional>

#include "shell/BuildSettings.h"

namespace {
// Derives the content-server paths and the channel family from BuildSettings in one go and caches
// them. The accessors go through Get(), which fills the cache when it is empty, so later changes
// to the settings show only after Reset().
struct Derived {
    std::string abSuffix;
    std::string ossPath;
    std::string hotfixServerPath;
    std::string serverPath;
    bool isDownAll = false;
    std::string channelStr;
};

std::optional<Derived>& Values() {
    static std::optional<Derived> values;
    return values;
}

Derived& Get() {
    if (!Values()) {
        Derived d;
        d.abSuffix = ".ab";
        d.ossPath = BuildSettings::ContentBaseUrl();
        const std::string& sub = BuildSettings::SubChannel();
        // No separator is added after the base, so it has to bring its own trailing slash;
        // sub-channel "test" appends "test/test".
        d.hotfixServerPath = d.ossPath + sub + "/" + sub;
        d.serverPath = d.ossPath + "ServerPath/" + BuildSettings::Channel() + ".txt";
        d.isDownAll = false;
        const std::string& channel = BuildSettings::Channel();
        // "ensaro_2" is cut at index 6 to "ensaro"; without an underscore find gives npos and the
        // whole name stays.
        d.channelStr = channel.substr(0, channel.find('_'));
        Values() = std::move(d);
    }
    return *Values();
}
}  // namespace

const std::string& GlobalDefine::ABSuffix() {
    return Get().abSuffix;
}
const std::string& GlobalDefine::ossPath() {
    return Get().ossPath;
}
const std::string& GlobalDefine::_hotfixServerPath() {
    return Get().hotfixServerPath;
}
const std::string& GlobalDefine::serverPath() {
    return Get().serverPath;
}
const std::string& GlobalDefine::ChannelStr() {
    return Get().channelStr;
}
bool GlobalDefine::isDownAll() {
    return Get().isDownAll;
}
void GlobalDefine::SetIsDownAll(bool value) {
    Get().isDownAll = value;
}
// Also drops a value set through SetIsDownAll and ends the life of strings whose references were
// handed out.
void GlobalDefine::Reset() {
    Values().reset();
}
