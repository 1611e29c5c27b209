// The iOS SDK bridge's requests, its callbacks and the one-time start of the hot update.
#include "sdk/IosSDKController.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Message.h"
#include "engine/Native.h"
#include "lua/LuaCaller.h"
#include "shell/IMain.h"
#include "shell/Provider.h"

// Carries requests out to the iOS SDK and brings its answers back. The outgoing methods put their
// arguments into a list and hand it to Request, which checks the platform; none of them returns a
// result. Answers arrive as messages, tied here by name to the callbacks, and five of those pass
// their string on through LuaCaller. The initialisation answer takes another path: it drives Main
// and its hot-fix UI, and isFirstInit lets that happen once for each component.
IosSDKController::IosSDKController() {
    using Engine::MessageArg;
    using Engine::MessageString;
    RegisterMessage("OnInitCallback", [this](const MessageArg&) { OnInitCallback(); });
    RegisterMessage("OnLoginCallback", [this](const MessageArg& a) { OnLoginCallback(MessageString(a)); });
    RegisterMessage("OnReOrderCallback",
                    [this](const MessageArg& a) { OnReOrderCallback(MessageString(a)); });
    RegisterMessage("OnPayCallback", [this](const MessageArg& a) { OnPayCallback(MessageString(a)); });
    RegisterMessage("OnLogoutCallback", [this](const MessageArg& a) { OnLogoutCallback(MessageString(a)); });
    RegisterMessage("OnCheckIPCallback",
                    [this](const MessageArg& a) { OnCheckIPCallback(MessageString(a)); });
}

void IosSDKController::Request(const std::string& function, const std::vector<std::string>& args) {
    // Only an iOS build carries the SDK; elsewhere a request returns at once without effect.
    if (Engine::Application::platform() != Engine::RuntimePlatform::IPhonePlayer) return;
    Engine::Native::CallIosFunction(function, args);
}

void IosSDKController::ToInit(const std::string& gameName, const std::string& gameKey,
                              const std::string& gameID, const std::string& cPID, const std::string& pubID) {
    // The list carries values without their names, so the order alone tells the native side which
    // is which.
    Request("ToInit", {gameName, gameKey, gameID, cPID, pubID});
}

void IosSDKController::ToLogin() {
    Request("ToLogin", {});
}

void IosSDKController::ToLogout() {
    Request("ToLogout", {});
}

void IosSDKController::ToPay(const std::string& cPOrderID, const std::string& customInfo,
                             const std::string& prodectID, const std::string& prodectDes,
                             const std::string& price, const std::string& cpCallbackURL) {
    // Six strings by position, the price among them as text; nothing is converted or checked here.
    Request("ToPay", {cPOrderID, customInfo, prodectID, prodectDes, price, cpCallbackURL});
}

void IosSDKController::ToCheckIp() {
    Request("ToCheckIp", {});
}

void IosSDKController::ToSetScreenOrientation(const std::string& type) {
    Request("ToSetScreenOrientation", {type});
}

void IosSDKController::OnInitCallback() {
    if (!isFirstInit) return;
    // Cleared before the work below, so a repeated callback, even one raised from inside these
    // calls, returns at once and cannot start the hot update twice.
    isFirstInit = false;
    Engine::Debug::Log("-------------------------------   ios OnInitCallback()  ----->  iosSdk初始化成功");
    IMain* main = Provider::MainEntry();
    if (!main) {
        Engine::Debug::LogError("IosSDKController: no Main on the script root");
        return;
    }
    Engine::GameObject* hotFixUI = main->HotFixUI();
    // The order counts: the tips are stopped, InitServer runs, the UI gets InitHotFixUI, and the
    // hot-fix coroutine starts last, when those calls have been made.
    Engine::SendMessage(hotFixUI, "StopUpdateTips", {}, Engine::SendMessageOptions::RequireReceiver);
    main->InitServer();
    Engine::SendMessage(hotFixUI, "InitHotFixUI", {}, Engine::SendMessageOptions::RequireReceiver);
    main->CoroutineHotFixStart();
}

void IosSDKController::OnLoginCallback(const Str& str) {
    // The optional is passed on unopened, so an absent string is not turned into an empty one
    // here.
    LuaCaller::Instance().CallIosSDKLogin(str);
}

void IosSDKController::OnReOrderCallback(const Str& str) {
    LuaCaller::Instance().CallIosSDKReOrder(str);
}

void IosSDKController::OnPayCallback(const Str& str) {
    LuaCaller::Instance().CallIosSDKPay(str);
}

void IosSDKController::OnLogoutCallback(const Str& str) {
    LuaCaller::Instance().CallIosSDKLogout(str);
}

void IosSDKController::OnCheckIPCallback(const Str& str) {
    LuaCaller::Instance().CallIosSDKCheckIP(str);
}
