// The native call surface: the Android bridge (objects, calls by method name, static calls on named classes)
// and iOS native functions by name, served by whatever device the platform provides.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Engine::Native {

class JavaObject;
using JavaObjectPtr = std::shared_ptr<JavaObject>;

// A value handed to Java: null, a string, a string array, or an object handle.
using JavaArg = std::variant<std::nullptr_t, std::string, std::vector<std::string>, JavaObjectPtr>;
using JavaArgs = std::vector<JavaArg>;

// A value an iOS native function returns: nothing, a boolean, or a string.
using NativeResult = std::variant<std::monostate, bool, std::string>;

// The called class, method or function does not exist on this platform (as on a build without it).
struct MissingNativeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a platform's native side offers. The desktop host installs an emulated device; with none
// installed every call raises MissingNativeError.
class AndroidDevice {
public:
    virtual ~AndroidDevice() = default;
    // A static object field of a class (the player class's "currentActivity"); null when it holds none.
    virtual JavaObjectPtr GetStaticObject(const std::string& className, const std::string& field) = 0;
    virtual JavaObjectPtr NewObject(const std::string& className, const JavaArgs& args) = 0;
    virtual void Call(const JavaObject& object, const std::string& method, const JavaArgs& args) = 0;
    virtual void CallStatic(const std::string& className, const std::string& method,
                            const JavaArgs& args) = 0;
};

class IosDevice {
public:
    virtual ~IosDevice() = default;
    virtual NativeResult CallFunction(const std::string& function, const std::vector<std::string>& args) = 0;
};

// Installed by the host before the first scene; null removes it. Main thread only.
void SetAndroidDevice(std::shared_ptr<AndroidDevice> device);
void SetIosDevice(std::shared_ptr<IosDevice> device);

// A handle to a Java object, as the Android bridge hands it out.
class JavaObject {
public:
    explicit JavaObject(std::string className) : _className(std::move(className)) {}
    const std::string& className() const { return _className; }
    // Calls a method of the object by name.
    void Call(const std::string& method, const JavaArgs& args = {}) const;
    // Calls a static method of the object's class.
    void CallStatic(const std::string& method, const JavaArgs& args = {}) const;

private:
    std::string _className;
};

// A Java class by its full name: its static fields and methods, and new objects of it.
class JavaClass {
public:
    explicit JavaClass(std::string className) : _className(std::move(className)) {}
    const std::string& className() const { return _className; }
    JavaObjectPtr GetStaticObject(const std::string& field) const;
    void CallStatic(const std::string& method, const JavaArgs& args = {}) const;
    JavaObjectPtr New(const JavaArgs& args = {}) const;

private:
    std::string _className;
};

// The class whose static "currentActivity" is the running activity.
inline constexpr const char* kPlayerClass = "com.vantra.player.PlayerActivity";
inline constexpr const char* kCurrentActivityField = "currentActivity";
// The running activity, or MissingNativeError off Android.
JavaObjectPtr CurrentActivity();

// Calls an iOS native function by name (a function of the build's native code or plug-ins).
NativeResult CallIosFunction(const std::string& function, const std::vector<std::string>& args = {});

}  // namespace Engine::Native
