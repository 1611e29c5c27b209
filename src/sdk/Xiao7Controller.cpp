// The Xiao7 bridge's calls into the activity and its forwarding of SDK answers.
#include "sdk/Xiao7Controller.h"

#include "engine/Debug.h"
#include "lua/LuaCaller.h"

// Calls an Android activity for login, logout, exit, payment and role changes, and takes its
// answers. Start fetches the activity into this one static handle, so a Start on one instance
// serves or replaces it for the others. Each request writes its log line and then goes through
// CallActivity, which tests the handle. Answers come back as named messages: login success and
// both logout answers go on through LuaCaller, while failure and cancel end in a log line.
Engine::Native::JavaObjectPtr Xiao7Controller::curActivityObj;

// The message names are matched as text and must stay as the sender spells them. Handlers without
// a parameter drop the message's argument.
Xiao7Controller::Xiao7Controller() {
    using Engine::MessageArg;
    using Engine::MessageString;
    RegisterMessage("OnLoginSuccess", [this](const MessageArg& a) { OnLoginSuccess(MessageString(a)); });
    RegisterMessage("LoginoutSuccess", [this](const MessageArg& a) { LoginoutSuccess(MessageString(a)); });
    RegisterMessage("OnXiao7Loginout", [this](const MessageArg&) { OnXiao7Loginout(); });
    RegisterMessage("OnXiao7LoginFailed",
                    [this](const MessageArg& a) { OnXiao7LoginFailed(MessageString(a)); });
    RegisterMessage("OnXiao7LoginCancell",
                    [this](const MessageArg& a) { OnXiao7LoginCancell(MessageString(a)); });
    RegisterMessage("OnXiao7ExitSuccess", [this](const MessageArg&) { OnXiao7ExitSuccess(); });
}

void Xiao7Controller::Start() {
    try {
        curActivityObj = Engine::Native::CurrentActivity();
    } catch (const Engine::Native::MissingNativeError& e) {
        // When the lookup throws, the assignment above has not happened, so an earlier handle
        // would remain; clearing it makes CallActivity skip its calls. Other exception types are
        // not caught here.
        curActivityObj = nullptr;
        Engine::Debug::LogWarning(std::string("Xiao7Controller: no current activity: ") + e.what());
    }
}

void Xiao7Controller::CallActivity(const std::string& method, const Engine::Native::JavaArgs& args) {
    // Without an activity there is nothing to call; the operation's own line is the only trace.
    if (curActivityObj) curActivityObj->Call(method, args);
}

void Xiao7Controller::ToLogin() {
    Engine::Debug::Log("$$$ login");
    CallActivity("login", {});
}

void Xiao7Controller::ToLoginout() {
    Engine::Debug::Log("$$$ loginout");
    // The string picks the activity's method, and it differs from both this method's name and the
    // log text.
    CallActivity("ToLoginOut7", {});
}

void Xiao7Controller::ToExitGame() {
    Engine::Debug::Log("$$$ onBackPressed");
    // Runs the activity's own back-button handling, so what follows is decided there.
    CallActivity("onBackPressed", {});
}

void Xiao7Controller::ToPayment(const std::string& customorderid, const std::string& url,
                                const std::string& sum, const std::string& Desc, const std::string& ext) {
    Engine::Debug::Log("$$$ pay");
    // Both forms call "pay"; they differ in the number of strings, five here and six with shopid.
    CallActivity("pay", {customorderid, url, sum, Desc, ext});
}

void Xiao7Controller::ToPayment(const std::string& customorderid, const std::string& url,
                                const std::string& sum, const std::string& shopid, const std::string& Desc,
                                const std::string& ext) {
    Engine::Debug::Log("$$$ pay shopid");
    // shopid goes fourth, which moves Desc to fifth and ext to sixth.
    CallActivity("pay", {customorderid, url, sum, shopid, Desc, ext});
}

void Xiao7Controller::RoleChange(const std::string& str) {
    Engine::Debug::Log("$$$ RoleChange");
    CallActivity("RoleChange", {str});
}

void Xiao7Controller::OnLoginSuccess(const Str& tokenKey) {
    // The token is a credential: the line says a result came, never what it holds.
    Engine::Debug::Log(" ### login result         ");
    LuaCaller::Instance().CallLoginSuccess(tokenKey);
}

void Xiao7Controller::LoginoutSuccess(const Str& status) {
    Engine::Debug::Log(" ### login out         ");
    LuaCaller::Instance().CallLoginoutSuccess(status);
}

void Xiao7Controller::OnXiao7Loginout() {
    Engine::Debug::Log(" ###  OnXiao7LoginoutSuccess");
    LuaCaller::Instance().Callxiao7LoginoutSuccess();
}

void Xiao7Controller::OnXiao7LoginFailed(const Str& s) {
    // An absent string is logged as empty text, so the line appears either way.
    Engine::Debug::Log(" ###  OnXiao7LoginFailed        " + s.value_or(""));
}

void Xiao7Controller::OnXiao7LoginCancell(const Str& s) {
    Engine::Debug::Log(" ###  OnXiao7LoginCancell        " + s.value_or(""));
}
