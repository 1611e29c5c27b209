// The channel SDK bridges and in-app purchase against recording native devices: what reaches the activity
// and the iOS functions, what reaches the scripts' globals, and the one-time init callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Native.h"
#include "engine/World.h"
#include "lua/EditorScripts.h"
#include "lua/LuaCaller.h"
#include "lua/LuaTestSupport.h"
#include "sdk/ChannelSdkApi.h"
#include "sdk/IAPManager.h"
#include "sdk/IosSDKController.h"
#include "sdk/Xiao7Controller.h"
#include "shell/IMain.h"
#include "shell/Provider.h"

namespace Native = Engine::Native;
using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// One line per call: "method|arg|arg...".
struct RecordingActivity : Native::AndroidDevice {
    // Every lookup is counted before the class and field are checked, so a refused one counts too.
    // A single pair, the player class with "currentActivity", gets an object; anything else gets
    // null, which a caller has to treat as no activity.
    Native::JavaObjectPtr GetStaticObject(const std::string& className, const std::string& field) override {
        ++lookups;
        if (className != Native::kPlayerClass || field != "currentActivity") return nullptr;
        return std::make_shared<Native::JavaObject>(className);
    }
    Native::JavaObjectPtr NewObject(const std::string&, const Native::JavaArgs&) override { return nullptr; }
    void Call(const Native::JavaObject&, const std::string& method, const Native::JavaArgs& args) override {
        std::string line = method;
        for (const auto& a : args) line += "|" + std::get<std::string>(a);
        calls.push_back(line + " (" + std::to_string(args.size()) + ")");
    }
    void CallStatic(const std::string&, const std::string&, const Native::JavaArgs&) override {}
    std::vector<std::string> calls;
    int lookups = 0;
};

struct RecordingIos : Native::IosDevice {
    // Unlike the Android recorder, this line carries no count. One function gives a real answer,
    // the `available` flag that a test may flip between calls; the others get a default result.
    Native::NativeResult CallFunction(const std::string& function,
                                      const std::vector<std::string>& args) override {
        std::string line = function;
        for (const auto& a : args) line += "|" + a;
        calls.push_back(line);
        if (function == "IsProductAvailable") return available;
        return {};
    }
    std::vector<std::string> calls;
    bool available = true;
};

// Counts what the init callback asks of the entry component and the hot-update screen.
struct CountingMain : Engine::Component, IMain {
    std::string TypeName() const override { return "CountingMain"; }
    Engine::Component& AsComponent() override { return *this; }
    void InitServer() override { order.push_back("InitServer"); }
    void CoroutineHotFixStart() override { order.push_back("CoroutineHotFixStart"); }
    void RestartHotfix() override {}
    // Null until the test assigns `screen`, so the assignment has to come before the init callback
    // is sent.
    Engine::GameObject* HotFixUI() const override { return screen; }
    Engine::GameObject* screen = nullptr;
    // A reference to the test's own vector, which must outlive this component. ScreenRecorder
    // writes to the same vector, and that is how the order of steps across the two objects becomes
    // visible.
    std::vector<std::string>& order;
    explicit CountingMain(std::vector<std::string>& o) : order(o) {}
};

struct ScreenRecorder : Engine::Component {
    // The handlers capture the vector by reference, not the constructor's parameter by value, so
    // what they append lands in the test's list when a message arrives later.
    explicit ScreenRecorder(std::vector<std::string>& order) {
        RegisterMessage("StopUpdateTips",
                        [&order](const Engine::MessageArg&) { order.push_back("StopUpdateTips"); });
        RegisterMessage("InitHotFixUI",
                        [&order](const Engine::MessageArg&) { order.push_back("InitHotFixUI"); });
    }
    std::string TypeName() const override { return "ScreenRecorder"; }
};

class Bridges : public ::testing::Test {
protected:
    // The recording activity is installed here, ahead of any controller, because a controller
    // looks its activity up when it starts. A test that wants no activity must remove it before
    // calling StartedXiao7.
    void SetUp() override {
        Configure(Engine::RuntimePlatform::Android);
        root = &Engine::GameObject::Create("ScriptRoot");
        sdk = &Engine::GameObject::Create("SDKControl");
        Lua::EnableEditorScripts(scripts.path.string());
        Native::SetAndroidDevice(activity);
    }
    // The devices, the provider and the controller's activity are shared by the whole process, so
    // whatever stays set would leak into the next test. The state is checked first since some
    // tests never start scripts, and it is disposed while the fixture's world still exists.
    void TearDown() override {
        if (state) state->Dispose();
        Native::SetAndroidDevice(nullptr);
        Native::SetIosDevice(nullptr);
        Lua::DisableEditorScripts();
        Provider::Clear();
        Xiao7Controller::curActivityObj = nullptr;
    }
    // SetUp chooses Android. A test for the other platform calls this again before it adds
    // components or starts scripts, and the paths stay inside the same temporary folder.
    void Configure(Engine::RuntimePlatform platform) {
        Engine::Application::Configure((scripts.path / "P").string(), (scripts.path / "S").string(),
                                       scripts.path.string(), platform, false);
    }
    // Scripts whose globals record every call with all its arguments.
    void StartScripts(IMain* main = nullptr) {
        // Scripts find `sdk` as Provider.SDKControl, which is why components are looked up on that
        // object. `main` stays null except in the init callback test, the one that needs an entry
        // component.
        Provider::Provide(root, sdk, nullptr, main, nullptr);
        // The script has to be on disk before LuaCaller is initialised below, as the tests expect
        // `got` and the recording globals to exist afterwards. The count comes from select('#',
        // ...), which includes nil arguments that the length of a table could miss.
        scripts.Write(
            "Init.lua",
            "got = {}\n"
            "local function rec(name) return function(...) got[#got + 1] = {name = name, n = select('#', "
            "...), ...} end end\n"
            "for _, g in ipairs({'LoginSuccess', 'LoginoutSuccess', 'xiao7loginoutSuccess', "
            "'xiao7LoginSuccess', 'CallIosSDKLogin', 'CallIosSDKReOrder', 'CallIosSDKPay', "
            "'CallIosSDKLogout', 'CallIosSDKCheckIP', 'ApplePayResult'}) do _G[g] = rec(g) end\n");
        state = LuaTest::BoundState({Lua::Api::RegisterChannelSdk});
        LuaCaller::Instance().Init(state);
    }
    // "name(n): a1, a2" for each call the globals got, in order.
    std::string Got() {
        // The loop runs to the stored count `n`, not to the table's length, so nil arguments show
        // up as "nil". Quoting with %q keeps an empty string visible and escapes inner quotes: a
        // call with no argument gives "name(0)", one with an empty string gives name(1)"".
        return Eval(*state,
                    "local out = {} for _, g in ipairs(got) do local a = {} for i = 1, g.n do a[i] = "
                    "string.format('%q', tostring(g[i])) end out[#out + 1] = g.name .. '(' .. g.n .. ')' .. "
                    "table.concat(a, ',') end return table.concat(out, ' ')");
    }
    // Each call adds one more controller to the same `sdk` object and then steps the world once,
    // so the controller has been through a frame before the test uses it.
    Xiao7Controller& StartedXiao7() {
        auto& x7 = sdk->AddComponent<Xiao7Controller>();
        world.Step(0.02);
        return x7;
    }
    LuaTest::LogCapture log;
    LuaTest::TempDir scripts;
    Engine::World world;
    Engine::GameObject* root = nullptr;
    Engine::GameObject* sdk = nullptr;
    std::shared_ptr<RecordingActivity> activity = std::make_shared<RecordingActivity>();
    // Null until StartScripts runs, so Eval, ErrorOf and Got may be used only after it. Being
    // declared after `world`, it is also released before it.
    std::shared_ptr<Lua::LuaState> state;
};

}  // namespace

TEST_F(Bridges, PayInBothFormsReachesTheActivityWithExactlyItsStrings) {
    StartedXiao7();
    StartScripts();
    // The number 6 is passed unquoted on purpose: it must reach the activity as the string "6".
    // The first payment has five arguments and the second six, where the extra one, "shop-42",
    // sits fourth.
    Eval(*state,
         "local x = Provider.SDKControl:GetComponent('Xiao7Controller') "
         "x:ToPayment('o 1', 'http://h/p?a=1&b=2', 6, 'desc|x', '') "
         "x:ToPayment('o2', 'u', '30', 'shop-42', 'd', 'e;f') x:RoleChange('r 1') x:ToLogin() x:ToLoginout() "
         "x:ToExitGame()");
    EXPECT_EQ(activity->calls,
              (std::vector<std::string>{"pay|o 1|http://h/p?a=1&b=2|6|desc|x| (5)",
                                        "pay|o2|u|30|shop-42|d|e;f (6)", "RoleChange|r 1 (1)", "login (0)",
                                        "ToLoginOut7 (0)", "onBackPressed (0)"}));
    EXPECT_EQ(log.Count("$$$ pay"), 1);
    EXPECT_EQ(log.Count("$$$ pay shopid"), 1);
}

TEST_F(Bridges, PayWithAnyOtherCountOfStringsIsALuaErrorAndCallsNothing) {
    StartedXiao7();
    StartScripts();
    // No arguments, one too few, one too many, and a list of the right length whose third item is
    // a table. The last case shows that the types are checked as well as the count.
    for (const char* call :
         {"x:ToPayment()", "x:ToPayment('a', 'b', 'c', 'd')",
          "x:ToPayment('a', 'b', 'c', 'd', 'e', 'f', 'g')", "x:ToPayment('a', 'b', {}, 'd', 'e')"}) {
        std::string error = ErrorOf(
            *state, std::string("local x = Provider.SDKControl:GetComponent('Xiao7Controller') ") + call);
        EXPECT_NE(error, "") << call;
    }
    EXPECT_NE(
        ErrorOf(*state, "Provider.SDKControl:GetComponent('Xiao7Controller'):ToPayment('a','b','c','d')")
            .find("five or six strings"),
        std::string::npos);
    // A rejected payment must fail before the activity is touched, so not even a partial call may
    // be recorded.
    EXPECT_TRUE(activity->calls.empty());
}

TEST_F(Bridges, LoginTokensReachLoginSuccessByteForByte) {
    auto& x7 = StartedXiao7();
    StartScripts();
    // Separators, outer spaces, an empty token, an embedded NUL and bytes that are not valid
    // UTF-8. The NUL case passes its length, 3 + 1 + 6 = 10, because building the string from the
    // literal alone would stop after "nul".
    const std::vector<std::string> tokens = {"a|b;c,d=e&f", "  two  spaces ", "",
                                             std::string("nul\0inside", 10), "\xff\xfe not utf-8"};
    for (const auto& t : tokens) Engine::SendMessage(sdk, "OnLoginSuccess", t);
    // This is an ASSERT because the loop below indexes `got` once per token and would read missing
    // entries if a call had been lost.
    ASSERT_EQ(Eval(*state, "return #got"), std::to_string(tokens.size()));
    for (size_t i = 0; i < tokens.size(); ++i) {
        lua_State* L = state->L();
        // Lua arrays start at 1, so token i is in entry i + 1. The entry goes through a global to
        // get it onto the C stack, where index 1 holds the call's first argument.
        state->DoString("__g = got[" + std::to_string(i + 1) + "]");
        lua_getglobal(L, "__g");
        lua_rawgeti(L, -1, 1);
        size_t len = 0;
        // Reading with an explicit length keeps bytes after a NUL, which a plain C string would
        // cut off. The pointer belongs to Lua, so the bytes are copied into a std::string before
        // the pop below.
        const char* s = lua_tolstring(L, -1, &len);
        EXPECT_EQ(std::string(s, len), tokens[i]) << i;
        // Two values are on the stack, the argument and its table; leaving them would make the
        // stack grow with each token.
        lua_pop(L, 2);
    }
    EXPECT_EQ(Eval(*state, "return got[1].name .. got[1].n"), "LoginSuccess1");
    // The login line never carries the token.
    EXPECT_EQ(log.Count(" ### login result         "), static_cast<int>(tokens.size()));
    EXPECT_FALSE(log.Contains("a|b;c"));
    (void)x7;
}

TEST_F(Bridges, XiaoSevenLogoutPassesNothingWhileTheLogoutResultPassesItsStatus) {
    StartedXiao7();
    StartScripts();
    Engine::SendMessage(sdk, "OnXiao7Loginout", std::string("ignored"));
    Engine::SendMessage(sdk, "LoginoutSuccess", std::string("st 1"));
    Engine::SendMessage(sdk, "OnXiao7LoginFailed", std::string("why"));
    Engine::SendMessage(sdk, "OnXiao7LoginCancell", std::string("no"));
    Engine::SendMessage(sdk, "OnXiao7ExitSuccess");
    // Of the five messages two reach a global. The first drops its "ignored" text and calls with
    // zero arguments, the second passes its status on, and the failed, cancelled and exit messages
    // call none of the recorded globals.
    EXPECT_EQ(Got(), "xiao7loginoutSuccess(0) LoginoutSuccess(1)\"st 1\"");
    EXPECT_EQ(log.Count(" ###  OnXiao7LoginFailed        why"), 1);
    EXPECT_EQ(log.Count(" ###  OnXiao7LoginCancell        no"), 1);
    EXPECT_FALSE(log.Contains("SendMessage"));
}

TEST_F(Bridges, WithoutAnActivityAnOperationLogsItsLineAndCallsNothing) {
    // This must precede StartedXiao7, because SetUp has already installed the recorder and the
    // controller would otherwise pick up an activity.
    Native::SetAndroidDevice(nullptr);
    auto& x7 = StartedXiao7();
    EXPECT_EQ(Xiao7Controller::curActivityObj, nullptr);
    EXPECT_TRUE(log.Contains("Xiao7Controller: no current activity"));
    // Measured after start-up, which logs a line of its own about the missing activity. What
    // follows is then exactly the one line from ToLogin.
    size_t before = log.lines.size();
    x7.ToLogin();
    ASSERT_EQ(log.lines.size(), before + 1);
    EXPECT_EQ(log.lines.back().message, "$$$ login");
    EXPECT_TRUE(activity->calls.empty());
}

TEST_F(Bridges, EveryStartedInstanceTakesTheActivityAgain) {
    StartedXiao7();
    StartedXiao7();
    // Two controllers make two lookups: the second does not reuse the activity that the first left
    // in the static field.
    EXPECT_EQ(activity->lookups, 2);
    EXPECT_NE(Xiao7Controller::curActivityObj, nullptr);
}

TEST_F(Bridges, IosRequestsOnAndroidReturnWithoutEffectOrError) {
    auto ios = std::make_shared<RecordingIos>();
    // An iOS device is present although the platform is Android, so the empty call list proves
    // that the platform check stops the requests, not the lack of a device.
    Native::SetIosDevice(ios);
    sdk->AddComponent<IosSDKController>();
    StartScripts();
    EXPECT_EQ(
        ErrorOf(
            *state,
            "local c = Provider.SDKControl:GetComponent('IosSDKController') c:ToInit('a','b','c','d','e') "
            "c:ToLogin() c:ToLogout() c:ToPay('1','2','3','4','5','6') c:ToCheckIp() "
            "c:ToSetScreenOrientation('x')"),
        "");
    EXPECT_TRUE(ios->calls.empty());
}

TEST_F(Bridges, IosRequestsOnIosCallTheSdkFunctionsWithTheirArguments) {
    // The platform changes before the component is added and before scripts run, so the requests
    // see the iOS setting from the outset.
    Configure(Engine::RuntimePlatform::IPhonePlayer);
    auto ios = std::make_shared<RecordingIos>();
    Native::SetIosDevice(ios);
    sdk->AddComponent<IosSDKController>();
    StartScripts();
    Eval(
        *state,
        "local c = Provider.SDKControl:GetComponent('IosSDKController') c:ToInit('g n','key','1','cp','pub') "
        "c:ToLogin() c:ToLogout() c:ToPay('o','ci','p.1','60 gems','6','http://cb') c:ToCheckIp() "
        "c:ToSetScreenOrientation('2')");
    EXPECT_EQ(ios->calls, (std::vector<std::string>{"ToInit|g n|key|1|cp|pub", "ToLogin", "ToLogout",
                                                    "ToPay|o|ci|p.1|60 gems|6|http://cb", "ToCheckIp",
                                                    "ToSetScreenOrientation|2"}));
}

TEST_F(Bridges, IosCallbacksReachTheirGlobalsWhole) {
    sdk->AddComponent<IosSDKController>();
    StartScripts();
    // The platform is still Android here: unlike the requests, the callbacks are forwarded
    // whatever the platform. The empty pay result further down must still arrive as one argument,
    // not as none.
    Engine::SendMessage(sdk, "OnLoginCallback", std::string("{\"t\":\"x y\"}"));
    Engine::SendMessage(sdk, "OnReOrderCallback", std::string("r"));
    Engine::SendMessage(sdk, "OnPayCallback", std::string(""));
    Engine::SendMessage(sdk, "OnLogoutCallback", std::string("l"));
    Engine::SendMessage(sdk, "OnCheckIPCallback", std::string("1.2.3.4"));
    EXPECT_EQ(Got(),
              "CallIosSDKLogin(1)\"{\\\"t\\\":\\\"x y\\\"}\" CallIosSDKReOrder(1)\"r\" CallIosSDKPay(1)\"\" "
              "CallIosSDKLogout(1)\"l\" CallIosSDKCheckIP(1)\"1.2.3.4\"");
}

TEST_F(Bridges, OnlyTheFirstInitCallbackStartsDiscoveryAndTheHotUpdateInOrder) {
    std::vector<std::string> order;
    auto& screen = Engine::GameObject::Create("HotFixUI");
    screen.AddComponent<ScreenRecorder>(order);
    // The entry component and the hot-update screen get the same `order` vector, so the expected
    // list can interleave steps from both.
    auto& main = root->AddComponent<CountingMain>(order);
    main.screen = &screen;
    auto& ios = sdk->AddComponent<IosSDKController>();
    StartScripts(&main);
    EXPECT_TRUE(ios.isFirstInit);
    Engine::SendMessage(sdk, "OnInitCallback");
    EXPECT_FALSE(ios.isFirstInit);
    // Taken after the first callback has logged. The two repeats, one from a script and one by
    // message, must leave this number unchanged as well as the step list.
    size_t lines = log.lines.size();
    Eval(*state, "Provider.SDKControl:GetComponent('IosSDKController'):OnInitCallback()");
    Engine::SendMessage(sdk, "OnInitCallback");
    EXPECT_EQ(order, (std::vector<std::string>{"StopUpdateTips", "InitServer", "InitHotFixUI",
                                               "CoroutineHotFixStart"}));
    EXPECT_EQ(log.Count("-------------------------------   ios OnInitCallback()  ----->  iosSdk初始化成功"),
              1);
    EXPECT_EQ(log.lines.size(), lines);
    // A new instance waits for its own first callback.
    EXPECT_TRUE(sdk->AddComponent<IosSDKController>().isFirstInit);
}

TEST_F(Bridges, PurchaseWithoutTheStorePluginIsAMissingImplementationAfterTheListIsReset) {
    // With no iOS device set, adding the component survives and only logs the missing function,
    // while the direct calls below let MissingNativeError through to the caller.
    auto& iap = sdk->AddComponent<IAPManager>();
    EXPECT_TRUE(iap.productInfo.empty());
    EXPECT_TRUE(log.Contains("No native function on this platform: InitIAPManager"));
    EXPECT_THROW(iap.BuyProducts("p", "o"), Native::MissingNativeError);
    EXPECT_THROW(iap.CanPayProduct(), Native::MissingNativeError);
}

TEST_F(Bridges, StorePluginCallsAndMessages) {
    auto ios = std::make_shared<RecordingIos>();
    // The device has to be in place before the components, because adding one calls InitIAPManager
    // at once, without a world step. The platform stays Android, so these calls depend on the
    // device and not on the platform setting.
    Native::SetIosDevice(ios);
    StartScripts();
    auto& first = sdk->AddComponent<IAPManager>();
    auto& second = Engine::GameObject::Create("Store2").AddComponent<IAPManager>();
    EXPECT_EQ(ios->calls, (std::vector<std::string>{"InitIAPManager", "InitIAPManager"}));
    EXPECT_TRUE(first.CanPayProduct());
    ios->available = false;
    EXPECT_FALSE(first.CanPayProduct());
    first.InitApplePay();
    first.GetProductInfo("a,b");
    first.BuyProducts("gem.60", "order 1");
    first.TestMessage();
    first.SendTextMessge("hi");
    // Three InitIAPManager entries: one for each of the two components and one from InitApplePay.
    // Both availability queries are listed, so the answer is asked for again each time rather than
    // remembered.
    EXPECT_EQ(ios->calls,
              (std::vector<std::string>{"InitIAPManager", "InitIAPManager", "IsProductAvailable",
                                        "IsProductAvailable", "InitIAPManager", "RequstProductInfo|a,b",
                                        "BuyProduct|gem.60|order 1", "TestMsg", "TestSendString|hi"}));
    // Repeated products are kept, giving two entries. The message goes to `sdk` alone, so the
    // component on the other object keeps an empty list.
    Engine::SendMessage(sdk, "ShowProductList", std::string("same"));
    Engine::SendMessage(sdk, "ShowProductList", std::string("same"));
    EXPECT_EQ(first.productInfo, (std::vector<std::string>{"same", "same"}));
    EXPECT_TRUE(second.productInfo.empty());
    // An empty receipt is forwarded like a full one, so the script has to handle the empty string
    // itself. The receipt text must stay out of the log.
    Engine::SendMessage(sdk, "ProvideContent", std::string(""));
    Engine::SendMessage(sdk, "ProvideContent", std::string("receipt-XYZ"));
    EXPECT_EQ(Got(), "ApplePayResult(1)\"\" ApplePayResult(1)\"receipt-XYZ\"");
    EXPECT_FALSE(log.Contains("receipt-XYZ"));
    Engine::SendMessage(sdk, "IOS2Game", std::string("ping"));
    EXPECT_EQ(log.Count("the Message from ios : ping"), 1);
}
