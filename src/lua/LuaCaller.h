// The Lua callback bridge: the one place that knows the 37 global Lua functions the shell calls.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Ref.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/LuaLooper.h"
#include "lua/binding/LuaState.h"

class LuaCaller {
public:
    using Str = std::optional<std::string>;  // a null string reaches Lua as nil

    static LuaCaller& Instance();

    // Binds the bridge to a started state: opens "pb", "cjson" and "cjson.safe", attaches the per-frame
    // driver to Provider.ScriptRoot, runs "Init.lua", then looks up the 37 globals. A null state throws
    // std::invalid_argument("LuaState cannot be null."); an error in "Init.lua" throws Lua::LuaException
    // and leaves the globals unbound.
    void Init(std::shared_ptr<Lua::LuaState> ls);
    const std::shared_ptr<Lua::LuaState>& luaState() const { return _luaState; }
    Lua::LuaLooper* luaLooper() const { return _luaLooper.get(); }

    // Each calls its global when it was found and its state still lives, else does nothing. A Lua error
    // is logged with its traceback and the caller goes on.
    void CallGameStart();
    // The per-frame forwarders are defined here so callers inline them.
    void CallGameFixedUpdate() { Call(_gameFixedUpdate); }
    void CallGameUpdate() { Call(_gameUpdate); }
    void CallGameLateUpdate();
    void CallGameOnFocus(bool hasFocus);
    void CallGameOnPause(bool pauseStatus);
    void CallGameQuit();
    void CallGameSceneLoaded(const std::string& scene, int loadMode);
    void CallESCKeyCode();
    void CallGameSessionStateChanged(int state);
    void CallGameReconnect();
    void CallQuickInitSuccess();
    void CallQuickLoginSuccess(const Str& id, const Str& username, const Str& token);
    void CallQuickLoginFailed(const Str& str);
    void CallQuickSwitchAccountSuccess(const Str& str);
    void CallQuickLogoutSuccess();
    void CallQuickPaySuccess(const Str& str);
    void CallQuickPayCancel(const Str& str);
    void CallQuickPayFailed(const Str& str);
    void CallQuickExitSuccess() {}  // has no Lua global
    void Callxiao7LoginSuccess(const Str& token);
    void Callxiao7LoginoutSuccess();
    void CallLoginSuccess(const Str& token);
    void CallLoginoutSuccess(const Str& status);
    void CallIosSDKLogin(const Str& str);
    void CallIosSDKReOrder(const Str& str);
    void CallIosSDKPay(const Str& str);
    void CallIosSDKLogout(const Str& str);
    void CallIosSDKCheckIP(const Str& str);
    void CallYueNanLoginCallback(const Str& str);
    void CallYueNanLogoutCallback(const Str& str);
    void CallYueNanPayMentCallback(const Str& str);
    void CallyuenanAndroidLoginSuccess(const Str& str);
    void CallyuenanAndroidPaySuccess(const Str& str);
    void CallyuenanAndroidLogoutSuccess(const Str& str);
    void CallyuenanAndroidError(const Str& str);
    void CallApplePayResult(const Str& str);
    void CallWebRequestResult(const Str& str);

    // The bound globals in binding order: Lua name and the field that holds it.
    struct Binding {
        const char* name;
        Lua::LuaFunction LuaCaller::*field;
    };
    static const Binding kBindings[37];

private:
    LuaCaller() = default;
    void OpenLibs();
    void SetupLuaLooper();
    void BindFunctions();

    // A Lua error is logged with its traceback and the caller goes on. From the outermost level the
    // traceback handler stays at the bottom of the state's stack, so a frame's call pushes nothing but the
    // function; a call made while a bound function runs places a handler of its own above that function's
    // values (Lua::LuaFunction::Call).
    template <class... A>
    void Call(const Lua::LuaFunction& f, const A&... args) const {
        f.TryCall(args...);
    }

    std::shared_ptr<Lua::LuaState> _luaState;
    Engine::Ref<Lua::LuaLooper> _luaLooper;

    Lua::LuaFunction _gameStart, _gameFixedUpdate, _gameUpdate, _gameLateUpdate, _gameOnFocus, _gameOnPause,
        _gameOnQuit, _gameOnSceneLoaded, _gameEscKeyCode;
    Lua::LuaFunction _gameSessionStateChanged, _gameReconnect;
    Lua::LuaFunction _quickInitSuccess, _quickLoginSuccess, _quickLoginFailed, _quickSwitchAccountSuccess,
        _quickLogoutSuccess, _quickPaySuccess, _quickPayCancel, _quickPayFailed;
    Lua::LuaFunction _xiao7LoginSuccess, _xiao7LoginoutSuccess, _LoginSuccess, _LoginoutSuccess,
        _CallIosSDKLogin, _CallIosSDKReOrder, _CallIosSDKPay, _CallIosSDKLogout, _CallIosSDKCheckIP,
        _yueNanIosLoginCallback, _yueNanIosLogoutCallback, _yueNanIosPayMentCallback,
        _yuenanAndroidLoginSuccess, _yuenanAndroidPaySuccess, _yuenanAndroidLogoutSuccess,
        _yuenanAndroidError;
    Lua::LuaFunction _applePayResult, _webRequestResult;
};
