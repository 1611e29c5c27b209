// The Xiao7 bridge: calls the current Android activity's SDK methods by name and forwards the SDK's
// answers, whole, to the scripts' globals through LuaCaller.
#pragma once

#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Native.h"

class Xiao7Controller : public Engine::Component {
public:
    using Str = std::optional<std::string>;

    Xiao7Controller();
    std::string TypeName() const override { return "Xiao7Controller"; }
    // Asks the Android bridge for the current activity, replacing any earlier handle.
    void Start() override;

    // Shared by every instance; empty until one has started (and off Android).
    static Engine::Native::JavaObjectPtr curActivityObj;

    // Outgoing: one debug line, then one activity method by name (no activity: the line only).
    void ToLogin();
    void ToLoginout();
    void ToExitGame();
    void ToPayment(const std::string& customorderid, const std::string& url, const std::string& sum,
                   const std::string& Desc, const std::string& ext);
    void ToPayment(const std::string& customorderid, const std::string& url, const std::string& sum,
                   const std::string& shopid, const std::string& Desc, const std::string& ext);
    void RoleChange(const std::string& str);

    // Incoming, by message name from the SDK (or called by scripts).
    void OnLoginSuccess(const Str& tokenKey);
    void LoginoutSuccess(const Str& status);
    void OnXiao7Loginout();
    void OnXiao7LoginFailed(const Str& s);
    void OnXiao7LoginCancell(const Str& s);
    void OnXiao7ExitSuccess() {}

private:
    static void CallActivity(const std::string& method, const Engine::Native::JavaArgs& args);
};
