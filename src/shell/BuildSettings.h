// The build's channel settings and run-time facts, held as statics (the entry component exposes them).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class BuildSettings {
public:
    // Reads a channel settings file (INI; see config/default.ini). Throws SettingsError with a one-line
    // reason for an unreadable file, an unknown table field or a malformed value. Keys left out keep
    // their current values.
    static void LoadFile(const std::string& path);
    // Back to the values a build starts with (the default channel row, no discovery results).
    static void Reset();

    static const std::string& GameVersion() { return config_gameVersion; }
    static void SetGameVersion(std::string v) { config_gameVersion = std::move(v); }
    static const std::string& GameResVersion() { return config_resVersison; }
    static void SetGameResVersion(std::string v) { config_resVersison = std::move(v); }
    static const std::string& TapDBAppId() { return tapDB_appId; }
    static void SetTapDBAppId(std::string v) { tapDB_appId = std::move(v); }
    static const std::string& AppId() { return appid; }
    static const std::string& BundleId() { return _bundleId; }
    static const std::string& Platform_channel() { return _platform_channel; }
    static void SetPlatform_channel(std::string v) { _platform_channel = std::move(v); }
    static const std::string& Channel() { return _channel; }
    static void SetChannel(std::string v) { _channel = std::move(v); }
    static const std::string& SubChannel() { return _subChannel; }
    static void SetSubChannel(std::string v) { _subChannel = std::move(v); }
    static const std::string& GetMineIP() { return mineIp; }
    static int GetServerType() { return serverType; }
    static const std::string& GetServerIP() { return serverIP; }
    static bool GetIsEditor() { return isEditor; }
    static bool GetIsOpenHotFix() { return isOpenHotFix; }

    // Settings with no property of their own, read by the parts that need them.
    static const std::string& ContentBaseUrl() { return ossPath; }
    static void SetContentBaseUrl(std::string url);
    // Whether `url` can be the content server base URL: it starts with http:// or https://.
    static bool IsContentBaseUrl(const std::string& url);
    static const std::string& WhiteListAddress() { return whiteListAddress; }
    // Where the analytics client posts its batches until scripts name a host: an http(s):// URL, or ""
    // for none (events then wait for a host).
    static const std::string& AnalyticsHost() { return analyticsHost; }
    static void SetAnalyticsHost(std::string url) { analyticsHost = std::move(url); }
    static unsigned char ScriptXorKey() { return scriptXorKey; }
    // Wall time the whole server-discovery request may take (a finite number above 0).
    static double DiscoveryTimeoutSeconds() { return discoveryTimeoutSeconds; }
    // Size cap of the per-start log file (LogManager), in bytes.
    static uint64_t LogMaxFileBytes() { return logMaxFileBytes; }
    static void SetLogMaxFileBytes(uint64_t v) { logMaxFileBytes = v; }
    static const std::string& QuickProductCode() { return quickProductCode; }
    static const std::string& QuickProductKey() { return quickProductKey; }

protected:
    // Written by the entry component (creation and server discovery) and its address look-up.
    static void SetIsEditor(bool v) { isEditor = v; }
    static void SetDiscovery(int type, std::string ip) {
        serverType = type;
        serverIP = std::move(ip);
    }
    static void SetServerIP(std::string ip) { serverIP = std::move(ip); }
    static void SetIsOpenHotFix(bool v) { isOpenHotFix = v; }
    static void SetMineIP(std::string ip) { mineIp = std::move(ip); }

private:
    static std::string config_gameVersion;
    static std::string config_resVersison;
    static std::string quickProductCode;
    static std::string quickProductKey;
    static std::string tapDB_appId;
    static std::string appid;
    static std::string _bundleId;
    static std::string _platform_channel;
    static std::string _channel;
    static std::string _subChannel;
    static std::string mineIp;
    static int serverType;
    static std::string serverIP;
    static bool isEditor;
    static bool isOpenHotFix;
    static std::string ossPath;
    static std::string whiteListAddress;
    static std::string analyticsHost;
    static unsigned char scriptXorKey;
    static double discoveryTimeoutSeconds;
    static uint64_t logMaxFileBytes;
};
