// CurTapDBMgr: the shell's one entry to the analytics service. Each operation reads the analytics app id and
// does nothing when it is "0"; otherwise it makes exactly one call to the analytics client.
#pragma once

#include <memory>
#include <optional>
#include <string>

class CurTapDBMgr {
public:
    // The single instance, created on first use (main thread).
    static CurTapDBMgr& Instance();

    void OnStart();
    void SetUser(const std::string& userId, int userType, int userSex, int userAge,
                 const std::string& userName);
    void SetLevel(int level);
    void SetServer(const std::string& server);
    void OnResume();
    void OnStop();
    void SetHost(const std::string& host);
    void SetCustomEventHost(const std::string& host);
    // Logs "22222222"; the client's event carries no properties at all.
    void OnEvent(const std::string& eventCode);
    // Logs "11111111" and `_str`, then sends the properties paired from the "/"-separated names in `_str`
    // and values in `_value` (names without a value are dropped; absent `_value` is an empty value list).
    // A name given twice throws std::invalid_argument before anything is sent.
    void OnEvent(const std::string& eventCode, const std::optional<std::string>& _str,
                 const std::optional<std::string>& _value);

    static std::unique_ptr<CurTapDBMgr> _instance;
};
