// The native call surface: calls reach the installed device by name, and fail as missing without one.
#include <gtest/gtest.h>

#include "engine/Native.h"

namespace Native = Engine::Native;

namespace {

// Checks that native calls go to whichever device is installed and throw MissingNativeError when
// none is. Two fakes take the platforms' place: one logs each Android call as a line of text and
// hands back plain Java objects, the other answers iOS functions with a value built from the call.
// The device slots belong to Engine::Native and outlive a test, so each test sets the slots it
// needs and ends with them null.
struct RecordingAndroid : Native::AndroidDevice {
    Native::JavaObjectPtr GetStaticObject(const std::string& className, const std::string& field) override {
        seen.push_back("get " + className + "." + field);
        // The class name given here is what Call logs later, so calling pay on this object is
        // recorded as "Activity.pay 2".
        return std::make_shared<Native::JavaObject>("Activity");
    }
    Native::JavaObjectPtr NewObject(const std::string& className, const Native::JavaArgs& args) override {
        seen.push_back("new " + className + " " + std::to_string(args.size()));
        return std::make_shared<Native::JavaObject>(className);
    }
    void Call(const Native::JavaObject& object, const std::string& method,
              const Native::JavaArgs& args) override {
        seen.push_back(object.className() + "." + method + " " + std::to_string(args.size()));
    }
    void CallStatic(const std::string& className, const std::string& method,
                    const Native::JavaArgs& args) override {
        seen.push_back("static " + className + "." + method + " " + std::to_string(args.size()));
    }
    std::vector<std::string> seen;
};

struct EchoIos : Native::IosDevice {
    Native::NativeResult CallFunction(const std::string& function,
                                      const std::vector<std::string>& args) override {
        if (function == "IsProductAvailable") return true;
        // The first argument alone is echoed: {"x"} gives "TestSendString:x". Without arguments
        // the text stops at the colon, as args[0] would be out of range.
        return function + ":" + (args.empty() ? "" : args[0]);
    }
};

}  // namespace

TEST(NativeCalls, WithoutADeviceEveryCallIsMissing) {
    Native::SetAndroidDevice(nullptr);
    Native::SetIosDevice(nullptr);
    EXPECT_THROW(Native::CurrentActivity(), Native::MissingNativeError);
    EXPECT_THROW(Native::JavaClass("a.B").CallStatic("f"), Native::MissingNativeError);
    EXPECT_THROW(Native::JavaClass("a.B").New(), Native::MissingNativeError);
    EXPECT_THROW(Native::JavaObject("a.B").Call("login"), Native::MissingNativeError);
    EXPECT_THROW(Native::CallIosFunction("InitIAPManager"), Native::MissingNativeError);
}

TEST(NativeCalls, AndroidCallsReachTheDeviceByClassAndMethodName) {
    auto device = std::make_shared<RecordingAndroid>();
    Native::SetAndroidDevice(device);
    auto activity = Native::CurrentActivity();
    ASSERT_TRUE(activity);
    activity->Call("pay", {std::string("a"), std::string("b")});
    // A null argument still counts, so these two are logged as "new x.Scanner 2".
    auto scanner = Native::JavaClass("x.Scanner").New({activity, nullptr});
    scanner->CallStatic("scanFile", {activity, std::vector<std::string>{"p"}, nullptr, nullptr});
    // The local pointer keeps the device and its log alive after it is uninstalled.
    Native::SetAndroidDevice(nullptr);
    EXPECT_EQ(device->seen,
              (std::vector<std::string>{std::string("get ") + Native::kPlayerClass + ".currentActivity",
                                        "Activity.pay 2", "new x.Scanner 2", "static x.Scanner.scanFile 4"}));
}

TEST(NativeCalls, IosFunctionsAnswerThroughTheDevice) {
    Native::SetIosDevice(std::make_shared<EchoIos>());
    EXPECT_EQ(std::get<bool>(Native::CallIosFunction("IsProductAvailable")), true);
    EXPECT_EQ(std::get<std::string>(Native::CallIosFunction("TestSendString", {"x"})), "TestSendString:x");
    Native::SetIosDevice(nullptr);
}
