// Init (libraries, per-frame driver, "Init.lua", the globals) and the call methods of the bridge.
#include "lua/LuaCaller.h"

// lua-cjson's header is C without linkage markers, and declares only the strict module's opener.
extern "C" {
#include <lua-cjson.h>
// Connects the shell to the game's Lua scripts: native events go in through one method each and
// come out as calls to global Lua functions. Init has to run first; it prepares the state, runs
// the entry script and stores the functions that script defined in member fields. A single table
// pairs each Lua name with its field and drives both clearing and binding. The call methods only
// hand their field and arguments to the shared Call helper, so before Init they do nothing.
int luaopen_cjson_safe(lua_State* L);
}

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/GameObject.h"
#include "lua/pb/PbModule.h"
#include "shell/Provider.h"

// The names must match the Lua globals letter for letter, including uneven spellings such as
// "xiao7loginoutSuccess". A new callback needs a field, a call method, a row here and a higher
// array size in both declaration and definition. A size larger than the number of rows would leave
// entries with a null name and a null field pointer, which the loops over the table would then
// use.
const LuaCaller::Binding LuaCaller::kBindings[37] = {
    // frame and application
    {"_G.Start", &LuaCaller::_gameStart},
    {"_G.FixedUpdate", &LuaCaller::_gameFixedUpdate},
    {"_G.Update", &LuaCaller::_gameUpdate},
    {"_G.LateUpdate", &LuaCaller::_gameLateUpdate},
    {"_G.OnApplicationFocus", &LuaCaller::_gameOnFocus},
    {"_G.OnApplicationPause", &LuaCaller::_gameOnPause},
    {"_G.OnApplicationQuit", &LuaCaller::_gameOnQuit},
    {"_G.OnSceneLoaded", &LuaCaller::_gameOnSceneLoaded},
    {"_G.EscKeyCode", &LuaCaller::_gameEscKeyCode},
    // network
    {"_G.OnSessionStateChanged", &LuaCaller::_gameSessionStateChanged},
    {"_G.Reconnect", &LuaCaller::_gameReconnect},
    // Quick SDK
    {"_G.onInitSuccess", &LuaCaller::_quickInitSuccess},
    {"_G.onLoginSuccess", &LuaCaller::_quickLoginSuccess},
    {"_G.onLoginFailed", &LuaCaller::_quickLoginFailed},
    {"_G.onSwitchAccountSuccess", &LuaCaller::_quickSwitchAccountSuccess},
    {"_G.onLogoutSuccess", &LuaCaller::_quickLogoutSuccess},
    {"_G.onPaySuccess", &LuaCaller::_quickPaySuccess},
    {"_G.onPayCancel", &LuaCaller::_quickPayCancel},
    {"_G.onPayFailed", &LuaCaller::_quickPayFailed},
    // other SDKs
    {"_G.xiao7LoginSuccess", &LuaCaller::_xiao7LoginSuccess},
    {"_G.xiao7loginoutSuccess", &LuaCaller::_xiao7LoginoutSuccess},
    {"_G.LoginSuccess", &LuaCaller::_LoginSuccess},
    {"_G.LoginoutSuccess", &LuaCaller::_LoginoutSuccess},
    {"_G.CallIosSDKLogin", &LuaCaller::_CallIosSDKLogin},
    {"_G.CallIosSDKReOrder", &LuaCaller::_CallIosSDKReOrder},
    {"_G.CallIosSDKPay", &LuaCaller::_CallIosSDKPay},
    {"_G.CallIosSDKLogout", &LuaCaller::_CallIosSDKLogout},
    {"_G.CallIosSDKCheckIP", &LuaCaller::_CallIosSDKCheckIP},
    {"_G.OnYueNanLoginCallback", &LuaCaller::_yueNanIosLoginCallback},
    {"_G.OnYueNanLogOutCallback", &LuaCaller::_yueNanIosLogoutCallback},
    {"_G.OnYueNanPayMentCallback", &LuaCaller::_yueNanIosPayMentCallback},
    {"_G.OnyuenanAndroidLoginSuccess", &LuaCaller::_yuenanAndroidLoginSuccess},
    {"_G.OnyuenanAndroidPaySuccess", &LuaCaller::_yuenanAndroidPaySuccess},
    {"_G.OnyuenanAndroidLogoutSuccess", &LuaCaller::_yuenanAndroidLogoutSuccess},
    {"_G.OnyuenanAndroidError", &LuaCaller::_yuenanAndroidError},
    // Apple and HTTP
    {"_G.ApplePayResult", &LuaCaller::_applePayResult},
    {"_G.OnReceiveMessageByHttp", &LuaCaller::_webRequestResult},
};

LuaCaller& LuaCaller::Instance() {
    static LuaCaller instance;  // created on first use, lives for the whole process
    return instance;
}

void LuaCaller::Init(std::shared_ptr<Lua::LuaState> ls) {
    // Checked before anything changes, so a refused state leaves the earlier binding as it was.
    if (!ls || ls->disposed()) throw std::invalid_argument("LuaState cannot be null.");
    _luaState = std::move(ls);
    // Drops the functions of any earlier state before the script runs. If "Init.lua" throws, the
    // fields stay empty and the call methods do nothing, instead of reaching into the old state.
    for (const Binding& b : kBindings) this->*b.field = Lua::LuaFunction();
    // The libraries must be open before "Init.lua" runs, because that script and the modules it
    // loads may require them.
    OpenLibs();
    SetupLuaLooper();
    _luaState->DoFile("Init.lua");
    // Must follow the script, which is what defines the globals. The lookup happens once for each
    // Init, so a global first defined later stays unbound until Init runs again.
    BindFunctions();
}

void LuaCaller::OpenLibs() {
    _luaState->OpenLibrary(Lua::Pb::Open, "pb");
    _luaState->OpenLibrary(luaopen_cjson, "cjson");
    // The two JSON modules differ on bad input: "cjson" raises a Lua error, whereas "cjson.safe"
    // returns nil and a message.
    _luaState->OpenLibrary(luaopen_cjson_safe, "cjson.safe");
}

void LuaCaller::SetupLuaLooper() {
    Engine::GameObject* root = Provider::ScriptRoot();
    if (!root) {
        // Without a script root Init still goes on, only without a per-frame driver; clearing the
        // reference keeps luaLooper() from returning the one of an earlier Init.
        _luaLooper = nullptr;
        return;
    }
    auto* looper = root->GetComponent<Lua::LuaLooper>();
    // An existing driver is reused, so running Init again does not put a second one on the same
    // object. One already marked for destruction is about to vanish and is replaced.
    if (!looper || looper->destroyRequested()) looper = &root->AddComponent<Lua::LuaLooper>();
    // Done for reused and new drivers alike, since a reused one still points at the previous
    // state.
    looper->SetLuaState(_luaState->L());
    _luaLooper = looper;
}

void LuaCaller::BindFunctions() {
    // The table holds pointers to members, so this assigns to the field of this instance that each
    // row names.
    for (const Binding& b : kBindings) this->*b.field = _luaState->GetFunction(b.name, true);
}

// Meant to come after Init; LuaComponent calls it as the last step of its start sequence.
void LuaCaller::CallGameStart() {
    Call(_gameStart);
}
void LuaCaller::CallGameLateUpdate() {
    Call(_gameLateUpdate);
}
void LuaCaller::CallGameOnFocus(bool hasFocus) {
    Call(_gameOnFocus, hasFocus);
}
void LuaCaller::CallGameOnPause(bool pauseStatus) {
    Call(_gameOnPause, pauseStatus);
}
void LuaCaller::CallGameQuit() {
    Call(_gameOnQuit);
}
// Lua receives the scene first and the load mode second.
void LuaCaller::CallGameSceneLoaded(const std::string& scene, int loadMode) {
    Call(_gameOnSceneLoaded, scene, loadMode);
}
void LuaCaller::CallESCKeyCode() {
    Call(_gameEscKeyCode);
}
void LuaCaller::CallGameSessionStateChanged(int state) {
    Call(_gameSessionStateChanged, state);
}
void LuaCaller::CallGameReconnect() {
    Call(_gameReconnect);
}
void LuaCaller::CallQuickInitSuccess() {
    Call(_quickInitSuccess);
}
// Arguments keep their places when one is null: a null id with "bob" and "t" arrives in Lua as
// nil, "bob", "t".
void LuaCaller::CallQuickLoginSuccess(const Str& id, const Str& username, const Str& token) {
    Call(_quickLoginSuccess, id, username, token);
}
void LuaCaller::CallQuickLoginFailed(const Str& str) {
    Call(_quickLoginFailed, str);
}
void LuaCaller::CallQuickSwitchAccountSuccess(const Str& str) {
    Call(_quickSwitchAccountSuccess, str);
}
void LuaCaller::CallQuickLogoutSuccess() {
    Call(_quickLogoutSuccess);
}
void LuaCaller::CallQuickPaySuccess(const Str& str) {
    Call(_quickPaySuccess, str);
}
void LuaCaller::CallQuickPayCancel(const Str& str) {
    Call(_quickPayCancel, str);
}
void LuaCaller::CallQuickPayFailed(const Str& str) {
    Call(_quickPayFailed, str);
}
void LuaCaller::Callxiao7LoginSuccess(const Str& token) {
    Call(_xiao7LoginSuccess, token);
}
// Passes no argument, unlike CallLoginoutSuccess, which hands on a status; the two reach different
// globals.
void LuaCaller::Callxiao7LoginoutSuccess() {
    Call(_xiao7LoginoutSuccess);
}
void LuaCaller::CallLoginSuccess(const Str& token) {
    Call(_LoginSuccess, token);
}
void LuaCaller::CallLoginoutSuccess(const Str& status) {
    Call(_LoginoutSuccess, status);
}
void LuaCaller::CallIosSDKLogin(const Str& str) {
    Call(_CallIosSDKLogin, str);
}
void LuaCaller::CallIosSDKReOrder(const Str& str) {
    Call(_CallIosSDKReOrder, str);
}
void LuaCaller::CallIosSDKPay(const Str& str) {
    Call(_CallIosSDKPay, str);
}
void LuaCaller::CallIosSDKLogout(const Str& str) {
    Call(_CallIosSDKLogout, str);
}
void LuaCaller::CallIosSDKCheckIP(const Str& str) {
    Call(_CallIosSDKCheckIP, str);
}
void LuaCaller::CallYueNanLoginCallback(const Str& str) {
    Call(_yueNanIosLoginCallback, str);
}
// The global behind this one is spelled "OnYueNanLogOutCallback", with a capital O in "Out".
void LuaCaller::CallYueNanLogoutCallback(const Str& str) {
    Call(_yueNanIosLogoutCallback, str);
}
void LuaCaller::CallYueNanPayMentCallback(const Str& str) {
    Call(_yueNanIosPayMentCallback, str);
}
void LuaCaller::CallyuenanAndroidLoginSuccess(const Str& str) {
    Call(_yuenanAndroidLoginSuccess, str);
}
void LuaCaller::CallyuenanAndroidPaySuccess(const Str& str) {
    Call(_yuenanAndroidPaySuccess, str);
}
void LuaCaller::CallyuenanAndroidLogoutSuccess(const Str& str) {
    Call(_yuenanAndroidLogoutSuccess, str);
}
void LuaCaller::CallyuenanAndroidError(const Str& str) {
    Call(_yuenanAndroidError, str);
}
void LuaCaller::CallApplePayResult(const Str& str) {
    Call(_applePayResult, str);
}
// Reaches the global "OnReceiveMessageByHttp", whose name differs from both the method and the
// field.
void LuaCaller::CallWebRequestResult(const Str& str) {
    Call(_webRequestResult, str);
}
