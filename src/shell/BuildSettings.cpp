// Build values and the settings-file reader.
#include "shell/BuildSettings.h"

#include <ini.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

#include "shell/Config.h"

// Holds the program's build values as static fields and overwrites them from an INI settings file.
// Reset gives the fields their built-in values and runs once during static initialisation; it
// stands after these definitions because statics in one file are initialised in order. LoadFile
// then parses the file and hands each entry to a setter, which checks the text before storing it.
// LoadFile does not call Reset, so a setting absent from the file keeps its current value. The
// fields are shared by the whole process and have no lock here.
std::string BuildSettings::config_gameVersion;
std::string BuildSettings::config_resVersison;
std::string BuildSettings::quickProductCode;
std::string BuildSettings::quickProductKey;
std::string BuildSettings::tapDB_appId;
std::string BuildSettings::appid;
std::string BuildSettings::_bundleId;
std::string BuildSettings::_platform_channel;
std::string BuildSettings::_channel;
std::string BuildSettings::_subChannel;
std::string BuildSettings::mineIp;
// Reset assigns this field again during start-up, so the number there is the one in force;
// changing only this initialiser has no lasting effect.
int BuildSettings::serverType = 1;
std::string BuildSettings::serverIP;
bool BuildSettings::isEditor = true;
bool BuildSettings::isOpenHotFix = true;
std::string BuildSettings::ossPath;
std::string BuildSettings::whiteListAddress;
std::string BuildSettings::analyticsHost;
unsigned char BuildSettings::scriptXorKey = 0;
double BuildSettings::discoveryTimeoutSeconds = 10;
uint64_t BuildSettings::logMaxFileBytes = 64ull << 20;

namespace {
// Runs before main(): the statics hold the default build's values from process start.
const bool g_initialised = (BuildSettings::Reset(), true);
}  // namespace

// Assigns each static defined above, so a call after LoadFile discards what the file set. A new
// field needs a line here as well, or its old value would survive a reset.
void BuildSettings::Reset() {
    config_gameVersion = "1.0.1";
    config_resVersison = "10001";
    // Credentials and addresses have no meaningful built-in value: they come from the settings file.
    quickProductCode.clear();
    quickProductKey.clear();
    tapDB_appId = "0";
    appid = "10306";
    _bundleId = "com.quorl.vantra";
    _platform_channel = Config_Platform::vosk;
    _channel = Config_Channel::ensaro_3;
    _subChannel = Config_subChannel::android_vosk;
    mineIp.clear();
    serverType = 1;
    serverIP.clear();
    isEditor = true;
    isOpenHotFix = true;
    // Assigned directly, not through SetContentBaseUrl, so the closing slash has to be part of the
    // literal.
    ossPath = "http://127.0.0.1:8660/";
    whiteListAddress.clear();
    analyticsHost.clear();
    scriptXorKey = 0;
    discoveryTimeoutSeconds = 10;
    // 64 shifted left by 20 is 67108864 bytes, or 64 MiB.
    logMaxFileBytes = 64ull << 20;
}

// Keeps the rule that a non-empty base ends in a slash, so a relative path can be appended
// directly: "content" becomes "content/". An empty text stays empty, and the empty test also keeps
// back() off an empty string.
void BuildSettings::SetContentBaseUrl(std::string url) {
    if (!url.empty() && url.back() != '/') url += '/';
    ossPath = std::move(url);
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test. It is
// case-sensitive and looks at nothing after the scheme.
bool BuildSettings::IsContentBaseUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

namespace {

struct Reader {
    std::string path;
    std::string error;
};

// Signs, spaces and decimal points fail, as does empty text. The numeric setters need this because
// std::stoull alone would skip leading spaces and stop quietly at trailing text.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The whole text as a decimal number that is finite and above 0 ("nan", "inf", "1x" and "" are not).
std::optional<double> PositiveSeconds(const std::string& s) {
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is a point everywhere. It stops at
    // the first character it cannot use, hence the check on the end pointer: "2.5" passes, "2.5s"
    // does not. It does accept "inf" and "nan", which the finiteness test removes.
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

// The file names a table field, and the value stored under that name is what gets used. An unknown
// name throws instead of being taken literally.
std::string FromTable(const std::map<std::string, std::string>& table, const std::string& field,
                      const char* tableName) {
    auto it = table.find(field);
    if (it == table.end())
        throw SettingsError(std::string("unknown ") + tableName + " field \"" + field + "\"");
    return it->second;
}

}  // namespace

void BuildSettings::LoadFile(const std::string& path) {
    using Setter = std::function<void(const std::string&)>;
    // Keys are the section and the name joined by a dot. The setters capture nothing and write
    // straight to the statics, so an accepted value takes effect at once and stays even if a later
    // line is refused.
    const std::map<std::string, Setter> setters = {
        {"build.gameVersion", [](const std::string& v) { config_gameVersion = v; }},
        {"build.resVersion", [](const std::string& v) { config_resVersison = v; }},
        {"build.appId", [](const std::string& v) { appid = v; }},
        {"build.bundleId", [](const std::string& v) { _bundleId = v; }},
        {"build.platformChannel",
         [](const std::string& v) { _platform_channel = FromTable(PlatformTable(), v, "Config_Platform"); }},
        {"build.channel",
         [](const std::string& v) { _channel = FromTable(ChannelTable(), v, "Config_Channel"); }},
        {"build.subChannel",
         [](const std::string& v) { _subChannel = FromTable(SubChannelTable(), v, "Config_subChannel"); }},
        {"content.baseUrl",
         [](const std::string& v) {
             if (!IsContentBaseUrl(v))
                 throw SettingsError("content.baseUrl must be an http:// or https:// URL");
             // Goes through the setter so that a URL written without its closing slash gets one.
             SetContentBaseUrl(v);
         }},
        {"content.discoveryTimeoutSeconds",
         [](const std::string& v) {
             auto seconds = PositiveSeconds(v);
             if (!seconds)
                 throw SettingsError(
                     "content.discoveryTimeoutSeconds must be a finite number of seconds above 0");
             discoveryTimeoutSeconds = *seconds;
         }},
        {"log.maxFileBytes",
         [](const std::string& v) {
             // At most 18 digits, so the value fits the counter it is compared with.
             if (!AllDigits(v) || v.size() > 18 || std::stoull(v) == 0)
                 throw SettingsError("log.maxFileBytes must be a whole number of bytes above 0");
             logMaxFileBytes = std::stoull(v);
         }},
        {"analytics.host",
         [](const std::string& v) {
             // Empty is accepted here, unlike the content URL, so a file can blank the host
             // explicitly.
             if (!v.empty() && !IsContentBaseUrl(v))
                 throw SettingsError("analytics.host must be an http:// or https:// URL, or empty");
             analyticsHost = v;
         }},
        {"credentials.quickProductCode",
         [](const std::string& v) {
             if (!AllDigits(v) || v.size() != 32)
                 throw SettingsError("credentials.quickProductCode must be 32 decimal digits");
             // Kept as text, so leading zeros survive and the 32 digits need not fit an integer
             // type.
             quickProductCode = v;
         }},
        {"credentials.quickProductKey",
         [](const std::string& v) {
             if (!AllDigits(v) || v.size() != 8)
                 throw SettingsError("credentials.quickProductKey must be 8 decimal digits");
             quickProductKey = v;
         }},
        {"credentials.tapDBAppId", [](const std::string& v) { tapDB_appId = v; }},
        {"credentials.whiteListAddress", [](const std::string& v) { whiteListAddress = v; }},
        {"credentials.scriptXorKey",
         [](const std::string& v) {
             if (!AllDigits(v) || std::stoi(v) > 255)
                 throw SettingsError("credentials.scriptXorKey must be a number from 0 to 255");
             scriptXorKey = static_cast<unsigned char>(std::stoi(v));
         }},
    };
    // Opened here instead of by the parser, so the handle is still available for the error check
    // after parsing.
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) throw SettingsError("cannot read settings file " + path);
    struct Context {
        const std::map<std::string, Setter>* setters;
        std::string error;
    } context{&setters, {}};
    // inih returns 0 on success and otherwise the number of the first line in error. The handler
    // reports through its return value: 1 accepts the entry, 0 refuses it.
    int line = ini_parse_file(
        file,
        [](void* user, const char* section, const char* name, const char* value) -> int {
            auto* ctx = static_cast<Context*>(user);
            // An entry above the first section header has an empty section, so its key starts with
            // a dot and matches no setter.
            std::string key = std::string(section) + "." + name;
            auto it = ctx->setters->find(key);
            // The parser is C code that an exception should not unwind through, so a settings
            // error is turned into text here and thrown again once parsing is over.
            try {
                if (it == ctx->setters->end()) throw SettingsError("unknown setting " + key);
                it->second(value);
            } catch (const SettingsError& e) {
                ctx->error = e.what();
                return 0;
            }
            return 1;
        },
        &context);
    // A read that fails (a folder opens, then fails to read) must not pass for an empty file.
    bool readFailed = std::ferror(file) != 0;
    // Copied before fclose, which may overwrite errno.
    int readErrno = errno;
    std::fclose(file);
    if (readFailed)
        throw SettingsError("cannot read settings file " + path + ": " + std::strerror(readErrno));
    if (line != 0) {
        // With no message from the handler, the parser itself rejected the line. The final text
        // reads path, line number, reason, for example "settings.ini:3: unknown setting
        // build.foo".
        std::string reason = context.error.empty() ? "syntax error" : context.error;
        throw SettingsError(path + ":" + std::to_string(line) + ": " + reason);
    }
}
