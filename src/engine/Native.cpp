// Dispatch of native calls to the installed device, or the missing-implementation error without one.
#include "engine/Native.h"

namespace Engine::Native {
namespace {
// Routes Java and iOS calls by name to one installed device per platform. The handles hold only a
// class name; each call looks up the current device, so a device swapped in later also serves
// handles made earlier. Without a device the call throws before reaching any native side.
std::shared_ptr<AndroidDevice>& Android() {
    // Built on first use, so a device can be installed even during static initialization, whatever
    // the order of the source files.
    static std::shared_ptr<AndroidDevice> device;
    return device;
}
std::shared_ptr<IosDevice>& Ios() {
    static std::shared_ptr<IosDevice> device;
    return device;
}
AndroidDevice& RequireAndroid(const std::string& what) {
    // The text in `what` only serves this error; it names the member the caller asked for.
    if (!Android()) throw MissingNativeError("No Android bridge on this platform: " + what);
    // The reference shares no ownership, so the device has to stay owned until the call made on it
    // returns.
    return *Android();
}
}  // namespace

void SetAndroidDevice(std::shared_ptr<AndroidDevice> device) {
    Android() = std::move(device);
}

void SetIosDevice(std::shared_ptr<IosDevice> device) {
    Ios() = std::move(device);
}

void JavaObject::Call(const std::string& method, const JavaArgs& args) const {
    RequireAndroid(_className + "." + method).Call(*this, method, args);
}

void JavaObject::CallStatic(const std::string& method, const JavaArgs& args) const {
    RequireAndroid(_className + "." + method).CallStatic(_className, method, args);
}

JavaObjectPtr JavaClass::GetStaticObject(const std::string& field) const {
    return RequireAndroid(_className + "." + field).GetStaticObject(_className, field);
}

void JavaClass::CallStatic(const std::string& method, const JavaArgs& args) const {
    RequireAndroid(_className + "." + method).CallStatic(_className, method, args);
}

JavaObjectPtr JavaClass::New(const JavaArgs& args) const {
    return RequireAndroid("new " + _className).NewObject(_className, args);
}

JavaObjectPtr CurrentActivity() {
    return JavaClass(kPlayerClass).GetStaticObject(kCurrentActivityField);
}

NativeResult CallIosFunction(const std::string& function, const std::vector<std::string>& args) {
    if (!Ios()) throw MissingNativeError("No native function on this platform: " + function);
    return Ios()->CallFunction(function, args);
}

}  // namespace Engine::Native
