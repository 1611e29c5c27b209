// The emulated device: the --sdk file's forms and refusals, answers in turn after their delays, the call
// record, and purchases through the store plug-in reaching the scripts with nothing secret logged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/host/EmulatedDevice.h"
#include "app/host/SdkAnswers.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Native.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "lua/EditorScripts.h"
#include "lua/LuaCaller.h"
#include "lua/LuaTestSupport.h"
#include "sdk/ChannelSdkApi.h"
#include "sdk/IAPManager.h"
#include "sdk/Xiao7Controller.h"
#include "shell/Provider.h"

using App::EmulatedDevice;
using App::SdkAnswers;
using App::SdkAnswersError;
using nlohmann::json;
namespace Native = Engine::Native;

TEST(SdkAnswersFile, FormsOfAnAnswer) {
    // Shows the three forms an answer can take: a bare word, an object with a word and a delay,
    // and an object that lists its own messages. "pay" has a single answer without a list around
    // it.
    SdkAnswers a = SdkAnswers::Parse(R"({
        "login": ["cancel", {"answer": "failure", "delay": 2.5},
                  {"messages": [{"method": "OnLoginSuccess", "argument": "t"}, {"object": "X", "method": "M"}]}],
        "pay": "none"})");
    EXPECT_EQ(a.Next("login").kind, "cancel");
    auto second = a.Next("login");
    EXPECT_EQ(second.kind, "failure");
    EXPECT_EQ(second.delay, 2.5);
    auto third = a.Next("login");
    ASSERT_TRUE(third.messages);
    ASSERT_EQ(third.messages->size(), 2u);
    // A message that names no object goes to SDKControl, and one without an argument gets an empty
    // string, as the second message shows.
    EXPECT_EQ((*third.messages)[0].object, "SDKControl");
    EXPECT_EQ((*third.messages)[0].argument, "t");
    EXPECT_EQ((*third.messages)[1].object, "X");
    EXPECT_EQ((*third.messages)[1].argument, "");
    // The last answer keeps answering; a method the file leaves out succeeds after the default delay.
    EXPECT_TRUE(a.Next("login").messages);
    EXPECT_EQ(a.Next("pay").kind, "none");
    EXPECT_EQ(a.Next("ToLogin").kind, "success");
    // The delay stays unset instead of becoming 0, so a missing delay can be told apart from an
    // explicit "delay": 0.
    EXPECT_FALSE(a.Next("ToLogin").delay);
}

TEST(SdkAnswersFile, RefusesWhatItCannotUse) {
    // Misspelt names such as "logn" and "answr" are refused, not ignored. A delay of 1e300 is a
    // valid, positive number and still refused, so delays are bounded above too.
    for (const char* text :
         {"", "{", "[]", "3", R"({"logn": "success"})", R"({"login": "maybe"})", R"({"login": []})",
          R"({"login": 1})", R"({"login": {"delay": -1}})", R"({"login": {"delay": "1"}})",
          R"({"login": {"delay": 1e300}})", R"({"login": {"answr": "success"}})",
          R"({"login": {"messages": {}}})", R"({"login": {"messages": [{"argument": "x"}]}})",
          R"({"login": {"messages": [{"method": ""}]}})",
          R"({"login": {"messages": [{"method": "M", "argument": 1}]}})",
          R"({"login": {"messages": [{"method": "M", "object": ""}]}})"}) {
        EXPECT_THROW(SdkAnswers::Parse(text), SdkAnswersError) << text;
    }
}

namespace {

// Holds the script folder, the world, the Lua state and the call record that a test works with. A
// test must call Install before Frames, because the device is null until then.
class Device : public ::testing::Test {
protected:
    // Init.lua has to be in the folder before the Lua state is made and handed to LuaCaller, and
    // the two game objects must exist before Provider can publish them.
    void SetUp() override {
        Engine::Application::Configure((scripts.path / "P").string(), (scripts.path / "S").string(),
                                       scripts.path.string(), Engine::RuntimePlatform::IPhonePlayer, false);
        root = &Engine::GameObject::Create("ScriptRoot");
        sdk = &Engine::GameObject::Create("SDKControl");
        Provider::Provide(root, sdk, nullptr, nullptr, nullptr);
        Lua::EnableEditorScripts(scripts.path.string());
        // ApplePayResult keeps each text with the game time of its arrival, so tests can check the
        // content as results[i][1] and the delay through results[i][2].
        scripts.Write(
            "Init.lua",
            "results = {}\nfunction ApplePayResult(s) results[#results + 1] = {s, Engine.Time.time} end\n"
            "logins = {}\nfunction LoginSuccess(s) logins[#logins + 1] = s end\n");
        state = LuaTest::BoundState();
        LuaCaller::Instance().Init(state);
    }
    // Provider, the editor scripts and curActivityObj outlive the fixture, so they are reset here
    // to keep one test from leaking into the next. The state is still null if SetUp stopped early.
    void TearDown() override {
        device.reset();
        if (state) state->Dispose();
        Lua::DisableEditorScripts();
        Provider::Clear();
        Xiao7Controller::curActivityObj = nullptr;
    }
    void Install(Engine::RuntimePlatform platform, const std::string& sdkJson) {
        device = std::make_unique<EmulatedDevice>(platform, SdkAnswers::Parse(sdkJson), &record);
        device->Install();
    }
    // Steps frames of 0.05 s, delivering due answers before each as the host does.
    void Frames(int n) {
        // Answers go out before the step, so one that falls due during a step waits for the next
        // round. With delay 0, a call made between frames is answered at the start of the
        // following one.
        for (int i = 0; i < n; ++i) {
            device->DeliverDue(Engine::Time::time());
            world.Step(0.05);
        }
    }
    // The record holds one JSON value per line; a line that does not parse throws and fails the
    // test.
    std::vector<json> Record() {
        std::vector<json> lines;
        std::istringstream in(record.str());
        for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
        return lines;
    }
    LuaTest::LogCapture log;
    LuaTest::TempDir scripts;
    Engine::World world;
    Engine::GameObject* root = nullptr;
    Engine::GameObject* sdk = nullptr;
    std::shared_ptr<Lua::LuaState> state;
    // The device is given a pointer to this stream. Members are destroyed in reverse order, so the
    // stream must stay declared before the device.
    std::ostringstream record;
    std::unique_ptr<EmulatedDevice> device;
};

}  // namespace

TEST_F(Device, PurchasesReachApplePayResultWithSuccessCancelAndTheirDelays) {
    // Purchases take these answers in the order they are made: A1 succeeds after 1.0 s, A2 gets
    // the raw message after 0.5 s, and A3 fails after the default delay.
    Install(Engine::RuntimePlatform::IPhonePlayer,
            R"({"BuyProduct": [{"answer": "success", "delay": 1.0},
                               {"delay": 0.5, "messages": [{"method": "ProvideContent", "argument": "RCPT-9f3e-cancel"}]},
                               "failure"],
                "IsProductAvailable": ["success", "failure"]})");
    auto& iap = sdk->AddComponent<IAPManager>();
    // This answer comes back as the return value of the call, with no frame in between, and each
    // call uses up one entry of the list.
    EXPECT_TRUE(iap.CanPayProduct());
    EXPECT_FALSE(iap.CanPayProduct());
    iap.GetProductInfo("gem.60,gem.300");
    Frames(3);
    ASSERT_EQ(iap.productInfo.size(), 2u);
    EXPECT_NE(iap.productInfo[1].find("gem.300"), std::string::npos);

    const double asked = Engine::Time::time();
    iap.BuyProducts("gem.60", "order-A1");
    Frames(10);  // 0.5 s: the answer waits for its second
    EXPECT_EQ(LuaTest::Eval(*state, "return #results"), "0");
    // Together with the ten frames before, 22 frames make 1.1 s, just past the delay of 1.0 s.
    Frames(12);
    ASSERT_EQ(LuaTest::Eval(*state, "return #results"), "1");
    json first = json::parse(LuaTest::Eval(*state, "return results[1][1]"));
    EXPECT_EQ(first["result"], "success");
    EXPECT_EQ(first["order"], "order-A1");
    // Taken from the delivered result, so the secrecy checks at the end look for the very text the
    // script received.
    const std::string receipt = first["receipt"];
    // The tolerance absorbs the rounding that builds up when frame times of 0.05 are summed.
    EXPECT_GE(std::stod(LuaTest::Eval(*state, "return results[1][2]")) - asked, 1.0 - 1e-9);

    iap.BuyProducts("gem.60", "order-A2");
    iap.BuyProducts("gem.300", "order-A3");
    // Twelve frames are 0.6 s, enough for both the 0.5 s answer and the one with the default
    // delay.
    Frames(12);
    ASSERT_EQ(LuaTest::Eval(*state, "return #results"), "3");
    // The cancel was given outright and arrives after the failure, whose delay was shorter.
    EXPECT_EQ(json::parse(LuaTest::Eval(*state, "return results[2][1]"))["result"], "failure");
    EXPECT_EQ(LuaTest::Eval(*state, "return results[3][1]"), "RCPT-9f3e-cancel");

    auto calls = Record();
    // One call when the component is added, two availability checks, one product request and three
    // purchases make seven, so index 4 is the first purchase.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0]["method"], "InitIAPManager");
    EXPECT_EQ(calls[4]["args"], json({"gem.60", "order-A1"}));
    for (const auto& l : log.lines) {
        EXPECT_EQ(l.message.find(receipt), std::string::npos) << l.message;
        // Only the start of the receipt is searched for, so a shortened copy in the log would be
        // found as well.
        EXPECT_EQ(l.message.find("RCPT-9f3e"), std::string::npos) << l.message;
    }
    EXPECT_EQ(record.str().find(receipt), std::string::npos);
    EXPECT_EQ(record.str().find("RCPT-9f3e"), std::string::npos);
}

TEST_F(Device, TheGameKeyIsRecordedAsItsLengthAndOnlyIosOffersTheIosSdk) {
    Install(Engine::RuntimePlatform::IPhonePlayer, "{}");
    Native::CallIosFunction("ToInit", {"g", "KEY-0123456789", "1", "c", "p"});
    EXPECT_THROW(Native::CallIosFunction("ToInit", {"too few"}), Native::MissingNativeError);
    EXPECT_THROW(Native::CallIosFunction("Unknown"), Native::MissingNativeError);
    EXPECT_THROW(Native::CurrentActivity(), Native::MissingNativeError);
    auto calls = Record();
    // The refused calls leave no line in the record; only the complete ToInit does.
    ASSERT_EQ(calls.size(), 1u);
    // "KEY-0123456789" has 14 characters, and that number stands in its place while the other
    // arguments are kept as given.
    EXPECT_EQ(calls[0]["args"], json({"g", 14, "1", "c", "p"}));
    EXPECT_EQ(record.str().find("KEY-0123"), std::string::npos);
}

TEST_F(Device, TheActivityOffersItsMethodsAndTheMediaScanner) {
    Install(Engine::RuntimePlatform::Android, R"({"login": {"delay": 0}})");
    EXPECT_THROW(Native::CallIosFunction("InitIAPManager"), Native::MissingNativeError);
    auto activity = Native::CurrentActivity();
    ASSERT_TRUE(activity);
    // A wrong number of arguments is refused with the same error as an unknown name, so a mistaken
    // call cannot pass unnoticed.
    EXPECT_THROW(activity->Call("pay", {std::string("1"), std::string("2")}), Native::MissingNativeError);
    EXPECT_THROW(activity->Call("login", {std::string("x")}), Native::MissingNativeError);
    EXPECT_THROW(activity->Call("launchMissiles"), Native::MissingNativeError);
    EXPECT_THROW(Native::JavaClass("java.lang.Runtime").GetStaticObject("x"), Native::MissingNativeError);
    auto scanner = Native::JavaClass(EmulatedDevice::kMediaScannerClass).New({activity, nullptr});
    scanner->CallStatic("scanFile",
                        {activity, std::vector<std::string>{"/sd/Pictures/a.png"}, nullptr, nullptr});
    sdk->AddComponent<Xiao7Controller>();
    // The step lets the new component start, after which curActivityObj can be used below.
    world.Step(0.05);
    Xiao7Controller::curActivityObj->Call("login");
    Frames(1);
    EXPECT_EQ(LuaTest::Eval(*state, "return logins[1]"), "emulated-xiao7-token-1");
    auto calls = Record();
    // The constructor, scanFile and login are recorded; the five refused calls above are not.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["method"], "<init>");
    EXPECT_EQ(calls[1]["class"], EmulatedDevice::kMediaScannerClass);
    // An object argument is written as its class name, a string list as an array and a null as
    // null, so the order of the arguments can still be read.
    EXPECT_EQ(calls[1]["args"], json::parse(R"([{"object": "com.vantra.player.PlayerActivity"},
                                                ["/sd/Pictures/a.png"], null, null])"));
    EXPECT_EQ(calls[2]["method"], "login");
}

TEST_F(Device, AnAnswerThatAsksAgainWaitsForTheNextFrame) {
    Install(Engine::RuntimePlatform::Android, R"({"login": {"delay": 0}})");
    // Each success asks for another login at delay 0. If delivery went on until nothing was due,
    // it would never return.
    scripts.Write("Init.lua",
                  "n = 0\nfunction LoginSuccess(s) n = n + 1 "
                  "Provider.SDKControl:GetComponent('Xiao7Controller'):ToLogin() end\n");
    // The state from SetUp was made with the earlier Init.lua, so a new one is needed. It also
    // registers the channel SDK, through which the script reaches Xiao7Controller.
    state->Dispose();
    state = LuaTest::BoundState({Lua::Api::RegisterChannelSdk});
    LuaCaller::Instance().Init(state);
    sdk->AddComponent<Xiao7Controller>().Start();
    Xiao7Controller::curActivityObj->Call("login");
    Frames(3);
    // One delivery in each of three frames gives 3, and the request made by the third is still
    // waiting, hence one pending.
    EXPECT_EQ(LuaTest::Eval(*state, "return n"), "3");
    EXPECT_EQ(device->pending(), 1u);
}

TEST_F(Device, OtherPlatformsHaveNoNativeSide) {
    // ToLogin is a name the answers know, yet it throws here: the platform decides first whether
    // there is a native side at all.
    Install(Engine::RuntimePlatform::WindowsPlayer, "{}");
    EXPECT_THROW(Native::CurrentActivity(), Native::MissingNativeError);
    EXPECT_THROW(Native::CallIosFunction("ToLogin"), Native::MissingNativeError);
}
