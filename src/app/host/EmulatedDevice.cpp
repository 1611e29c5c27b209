// The emulated device's two platform sides, its answer queue and its call record.
#include "app/host/EmulatedDevice.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Message.h"
#include "engine/Time.h"

namespace App {
namespace {

using Engine::Native::JavaArg;
using Engine::Native::JavaArgs;
using Engine::Native::JavaObject;
using Engine::Native::JavaObjectPtr;
using Engine::Native::MissingNativeError;
using nlohmann::json;

// Bytes that are not UTF-8 become U+FFFD rather than failing the call.
std::string Dump(const json& j) {
    // The indent of -1 keeps the JSON on one line.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Strings and string lists keep their form, and an object becomes its class name, as in {"object":
// "a.B"}. A null object and the remaining argument types are recorded as null.
json ArgJson(const JavaArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* list = std::get_if<std::vector<std::string>>(&a)) return *list;
    if (auto* o = std::get_if<JavaObjectPtr>(&a))
        return *o ? json{{"object", (*o)->className()}} : json(nullptr);
    return nullptr;
}

// Every argument a string (the activity's SDK methods take nothing else).
std::vector<std::string> Strings(const JavaArgs& args, const std::string& method) {
    std::vector<std::string> out;
    for (const auto& a : args) {
        auto* s = std::get_if<std::string>(&a);
        if (!s) throw MissingNativeError("NoSuchMethodError: " + method + " takes strings only");
        out.push_back(*s);
    }
    return out;
}

// The built-in answers are all addressed to the scene object SDKControl; answers given outright
// carry their own object name.
SdkMessage To(const std::string& method, std::string argument = {}) {
    return SdkMessage{"SDKControl", method, std::move(argument)};
}

// Adds the answer kind to the extra fields, which are a copy: {"order": "A1"} with kind success
// gives {"order":"A1","result":"success"}.
std::string Result(const std::string& kind, json extra = json::object()) {
    extra["result"] = kind;
    return Dump(extra);
}

}  // namespace

// The activity (login, logout, pay, role change, back button) and the media scanner.
class EmulatedDevice::Android : public Engine::Native::AndroidDevice {
public:
    // Keeps a plain reference, so this side must not be called after the device is gone; the
    // device's destructor uninstalls it.
    explicit Android(EmulatedDevice& device) : _device(device) {}

    JavaObjectPtr GetStaticObject(const std::string& className, const std::string& field) override {
        if (className == Engine::Native::kPlayerClass && field == Engine::Native::kCurrentActivityField)
            return _activity;
        throw MissingNativeError("NoSuchFieldError: " + className + "." + field);
    }

    // Only the media scanner can be constructed. The constructor call is recorded under the name
    // <init>, and no answer is queued for it.
    JavaObjectPtr NewObject(const std::string& className, const JavaArgs& args) override {
        if (className != kMediaScannerClass) throw MissingNativeError("ClassNotFoundException: " + className);
        _device.Record("<init>", className, ArgsJson(args));
        return std::make_shared<JavaObject>(className);
    }

    // Checks the class, then the method with its argument count, then the argument types, and only
    // then records and answers. A refused call therefore leaves no record line and uses up no
    // answer.
    void Call(const JavaObject& object, const std::string& method, const JavaArgs& args) override {
        if (object.className() != Engine::Native::kPlayerClass)
            throw MissingNativeError("NoSuchMethodError: " + object.className() + "." + method);
        const size_t n = args.size();
        // The count is part of the match, as with Java overloads: pay exists with 5 and with 6
        // arguments, login only with none.
        const bool offered =
            ((method == "login" || method == "ToLoginOut7" || method == "onBackPressed") && n == 0) ||
            (method == "pay" && (n == 5 || n == 6)) || (method == "RoleChange" && n == 1);
        if (!offered)
            throw MissingNativeError("NoSuchMethodError: the activity has no " + method + " taking " +
                                     std::to_string(n) + " strings");
        // Called for its exception alone; the returned strings are not needed.
        Strings(args, method);
        _device.Record(method, {}, ArgsJson(args));
        _device.Answer(method, [&](const std::string& kind) { return BuiltIn(method, kind); });
    }

    void CallStatic(const std::string& className, const std::string& method, const JavaArgs& args) override {
        if (className != kMediaScannerClass || method != "scanFile" || args.size() != 4)
            throw MissingNativeError("NoSuchMethodError: static " + className + "." + method);
        _device.Record(method, className, ArgsJson(args));
        // There is no built-in answer to a scan, but asking still takes the method's next answer,
        // so messages given outright are delivered.
        _device.Answer(method, [](const std::string&) { return std::vector<SdkMessage>{}; });
    }

private:
    static std::string ArgsJson(const JavaArgs& args) {
        json out = json::array();
        for (const auto& a : args) out.push_back(ArgJson(a));
        return Dump(out);
    }

    // Maps a method and an answer kind to messages. A kind not handled for the method falls
    // through to the empty list, so the game hears nothing.
    std::vector<SdkMessage> BuiltIn(const std::string& method, const std::string& kind) {
        if (method == "login") {
            // The serial grows only when a built-in success is made, so the first two such logins
            // end in 1 and 2 even with a cancelled one between them.
            if (kind == "success")
                return {To("OnLoginSuccess",
                           "emulated-xiao7-token-" + std::to_string(_device.NextSerial(method)))};
            if (kind == "cancel") return {To("OnXiao7LoginCancell", "cancelled by the player")};
            if (kind == "failure") return {To("OnXiao7LoginFailed", "login failed")};
        }
        // Any kind except none counts as a logout, and the kind itself is the message's argument.
        if (method == "ToLoginOut7" && kind != "none") return {To("LoginoutSuccess", kind)};
        if (method == "onBackPressed" && kind == "success") return {To("OnXiao7ExitSuccess")};
        // "pay" and "RoleChange" have no answer: the SDK reports payments to the game's server.
        return {};
    }

    EmulatedDevice& _device;
    // Created once, so repeated lookups of the current activity return the same object.
    JavaObjectPtr _activity = std::make_shared<JavaObject>(Engine::Native::kPlayerClass);
};

// The publisher SDK's native functions and the store plug-in's.
class EmulatedDevice::Ios : public Engine::Native::IosDevice {
public:
    explicit Ios(EmulatedDevice& device) : _device(device) {}

    // Checks the name and argument count, records the call, then queues its answer. The results
    // arrive later as messages; only IsProductAvailable also returns a value at once.
    Engine::Native::NativeResult CallFunction(const std::string& function,
                                              const std::vector<std::string>& args) override {
        // Argument count by function name. The built-in answers index args without checking its
        // size and rely on this table for that.
        static const std::map<std::string, size_t> kArity = {{"ToInit", 5},
                                                             {"ToLogin", 0},
                                                             {"ToLogout", 0},
                                                             {"ToPay", 6},
                                                             {"ToCheckIp", 0},
                                                             {"ToSetScreenOrientation", 1},
                                                             {"InitIAPManager", 0},
                                                             {"IsProductAvailable", 0},
                                                             {"RequstProductInfo", 1},
                                                             {"BuyProduct", 2},
                                                             {"TestMsg", 0},
                                                             {"TestSendString", 1}};
        auto it = kArity.find(function);
        if (it == kArity.end() || it->second != args.size())
            throw MissingNativeError("No native function " + function + " taking " +
                                     std::to_string(args.size()) + " strings");
        // Works on a copy, so changing the recorded arguments leaves those passed to the answer
        // untouched.
        json recorded = args;
        // The game key is a credential: the record keeps its length only.
        if (function == "ToInit") recorded[1] = args[1].size();
        _device.Record(function, {}, Dump(recorded));
        std::string kind =
            _device.Answer(function, [&](const std::string& k) { return BuiltIn(function, args, k); });
        // The answer kind doubles as the return value: success is true, any other kind false.
        if (function == "IsProductAvailable") return kind == "success";
        return {};
    }

private:
    std::vector<SdkMessage> BuiltIn(const std::string& f, const std::vector<std::string>& args,
                                    const std::string& kind) {
        // Silences the built-in answers for all functions at once; messages given outright do not
        // pass through here.
        if (kind == "none") return {};
        // Only a success is reported; a failed start stays silent.
        if (f == "ToInit")
            return kind == "success" ? std::vector<SdkMessage>{To("OnInitCallback")}
                                     : std::vector<SdkMessage>{};
        if (f == "ToLogin") {
            // The token is present only on success; a cancel yields just {"result":"cancel"}.
            json extra = json::object();
            if (kind == "success")
                extra["token"] = "emulated-ios-token-" + std::to_string(_device.NextSerial(f));
            return {To("OnLoginCallback", Result(kind, extra))};
        }
        if (f == "ToLogout") return {To("OnLogoutCallback", Result(kind))};
        // Echoes the first argument as the order, so the game can match the report to its request.
        if (f == "ToPay") return {To("OnPayCallback", Result(kind, {{"order", args[0]}}))};
        if (f == "ToCheckIp") return {To("OnCheckIPCallback", Result(kind, {{"ip", "127.0.0.1"}}))};
        if (f == "RequstProductInfo" && kind == "success") {
            // One report per product id of the comma-separated request.
            std::vector<SdkMessage> out;
            size_t start = 0;
            // For "a,,b" the rounds see "a", an empty id and "b", with start going 0, 2, 3 and
            // then 5, which is past the size of 4. An empty request takes one round and reports
            // nothing.
            while (start <= args[0].size()) {
                // When no comma is left, find returns npos and min turns it into the end of the
                // text.
                size_t end = std::min(args[0].find(',', start), args[0].size());
                std::string id = args[0].substr(start, end - start);
                if (!id.empty())
                    out.push_back(To("ShowProductList", Dump(json{{"product", id}, {"price", "0.99"}})));
                start = end + 1;
            }
            return out;
        }
        if (f == "BuyProduct") {
            // Product and order are sent back whatever the kind; the receipt is added only on
            // success.
            json extra = {{"product", args[0]}, {"order", args[1]}};
            if (kind == "success")
                extra["receipt"] = "emulated-receipt-" + std::to_string(_device.NextSerial(f));
            return {To("ProvideContent", Result(kind, extra))};
        }
        if (f == "TestMsg") return {To("IOS2Game", "TestMsg")};
        if (f == "TestSendString") return {To("IOS2Game", args[0])};
        return {};
    }

    EmulatedDevice& _device;
};

// Creating the device connects nothing; native calls reach it only after Install.
EmulatedDevice::EmulatedDevice(Engine::RuntimePlatform platform, SdkAnswers answers, std::ostream* record)
    : _platform(platform), _answers(std::move(answers)), _record(record) {}

// The installed side refers back to this object, so it is taken out of the engine before the
// members go away.
EmulatedDevice::~EmulatedDevice() {
    Uninstall();
}

// Creates the one side that fits the platform and hands it to the engine; on other platforms both
// pointers stay null.
void EmulatedDevice::Install() {
    if (_platform == Engine::RuntimePlatform::Android) {
        _android = std::make_shared<Android>(*this);
        Engine::Native::SetAndroidDevice(_android);
    } else if (_platform == Engine::RuntimePlatform::IPhonePlayer) {
        _ios = std::make_shared<Ios>(*this);
        Engine::Native::SetIosDevice(_ios);
    }
}

// Clears the engine's device only for a side this object created. The pointers are null
// afterwards, so a second call does nothing; answers already queued stay in the queue.
void EmulatedDevice::Uninstall() {
    if (_android) Engine::Native::SetAndroidDevice(nullptr);
    if (_ios) Engine::Native::SetIosDevice(nullptr);
    _android.reset();
    _ios.reset();
}

void EmulatedDevice::Record(const std::string& method, const std::string& className,
                            const std::string& argsJson) {
    if (!_record) return;
    // The ordered type writes the keys in the order they are added, time first; plain json would
    // sort them by name.
    nlohmann::ordered_json line = {{"time", Engine::Time::time()}, {"method", method}};
    if (!className.empty()) line["class"] = className;
    // The arguments arrive as JSON text and are parsed again so that they nest as an array rather
    // than as one escaped string.
    line["args"] = nlohmann::ordered_json::parse(argsJson);
    *_record << line.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

// Runs during the native call but sends nothing itself: messages go into the queue and wait for
// DeliverDue, so the caller returns before its callback runs.
std::string EmulatedDevice::Answer(const std::string& method, const BuiltIn& builtIn) {
    SdkAnswer answer = _answers.Next(method);
    // Messages given outright replace the built-in ones even when the list is empty. The built-in
    // function is then not run, so no serial is used up.
    std::vector<SdkMessage> messages = answer.messages ? *answer.messages : builtIn(answer.kind);
    // Delays count in game time from the call: a call at 2.0 with a delay of 0.5 is due at 2.5.
    const double due = Engine::Time::time() + answer.delay.value_or(SdkAnswers::kDefaultDelay);
    // Messages of one answer share the due time, and the rising order number keeps them in
    // sequence.
    for (auto& m : messages) _queue.push_back({due, _order++, std::move(m)});
    return answer.kind;
}

void EmulatedDevice::DeliverDue(double gameTime) {
    // Due first, then in the order they were queued. Answers to calls made while delivering wait for the
    // next frame, so a script that asks again from its callback cannot keep this loop going.
    const uint64_t queuedBefore = _order;
    // Sends one message per round and searches the queue afresh, because a receiver may have added
    // to it. At time 3, entries with due and order (3, 0), (2, 1) and (2, 2) go out as orders 1,
    // 2, 0.
    for (;;) {
        auto next = _queue.end();
        for (auto it = _queue.begin(); it != _queue.end(); ++it) {
            // Passes over entries queued since this delivery began, even if they are already due,
            // and those whose time has not come.
            if (it->order >= queuedBefore || it->due > gameTime) continue;
            if (next == _queue.end() || it->due < next->due ||
                (it->due == next->due && it->order < next->order))
                next = it;
        }
        if (next == _queue.end()) return;
        // The message is moved out and its entry erased before sending: the receiver may make a
        // native call that grows the queue, which can invalidate the iterator and references into
        // it.
        SdkMessage m = std::move(next->message);
        _queue.erase(next);
        Engine::SendMessage(Engine::GameObject::Find(m.object), m.method, m.argument);
    }
}

}  // namespace App
