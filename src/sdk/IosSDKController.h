// The iOS publisher SDK bridge: requests to the SDK's native functions (iOS only) and its callbacks,
// forwarded to the scripts; the first initialisation callback starts the hot update.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"

class IosSDKController : public Engine::Component {
public:
    using Str = std::optional<std::string>;

    IosSDKController();
    std::string TypeName() const override { return "IosSDKController"; }

    bool isFirstInit = true;

    // Outgoing: each calls the SDK's native function of the same name on iOS and does nothing elsewhere.
    void ToInit(const std::string& gameName, const std::string& gameKey, const std::string& gameID,
                const std::string& cPID, const std::string& pubID);
    void ToLogin();
    void ToLogout();
    void ToPay(const std::string& cPOrderID, const std::string& customInfo, const std::string& prodectID,
               const std::string& prodectDes, const std::string& price, const std::string& cpCallbackURL);
    void ToCheckIp();
    void ToSetScreenOrientation(const std::string& type);

    // Incoming.
    void OnInitCallback();
    void OnLoginCallback(const Str& str);
    void OnReOrderCallback(const Str& str);
    void OnPayCallback(const Str& str);
    void OnLogoutCallback(const Str& str);
    void OnCheckIPCallback(const Str& str);

private:
    static void Request(const std::string& function, const std::vector<std::string>& args);
};
