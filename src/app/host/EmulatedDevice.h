// The desktop host's emulated device: the native side of the platform it runs (the Android activity and
// media scanner, or the iOS SDK and store plug-in), answering with native messages after a delay and
// writing one record line per call.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/host/SdkAnswers.h"
#include "engine/Application.h"
#include "engine/Native.h"

namespace App {

class EmulatedDevice {
public:
    static constexpr const char* kMediaScannerClass = "android.media.MediaScannerConnection";

    // `record` (may be null) gets one JSON line per call: {"time", "method", "args"} and, for a class's
    // static call or constructor, "class". The iOS ToInit game key is written as its length only.
    EmulatedDevice(Engine::RuntimePlatform platform, SdkAnswers answers, std::ostream* record);
    ~EmulatedDevice();
    EmulatedDevice(const EmulatedDevice&) = delete;
    EmulatedDevice& operator=(const EmulatedDevice&) = delete;

    // Makes the engine's native calls reach this device (Android or iOS; other platforms have none).
    void Install();
    void Uninstall();

    // Delivers, in order, the answers whose time has come, as a native layer does: by object name.
    void DeliverDue(double gameTime);
    size_t pending() const { return _queue.size(); }

    // Used by the platform sides.
    struct Pending {
        double due;
        uint64_t order;
        SdkMessage message;
    };
    void Record(const std::string& method, const std::string& className, const std::string& argsJson);
    using BuiltIn = std::function<std::vector<SdkMessage>(const std::string& kind)>;
    // Takes the method's next answer and queues its messages (given outright, else `builtIn(kind)`);
    // returns the answer's kind.
    std::string Answer(const std::string& method, const BuiltIn& builtIn);
    // 1, 2, ... per method: keeps the built-in tokens and receipts of one run distinct.
    uint64_t NextSerial(const std::string& method) { return ++_serials[method]; }

private:
    class Android;
    class Ios;
    Engine::RuntimePlatform _platform;
    SdkAnswers _answers;
    std::ostream* _record;
    std::vector<Pending> _queue;
    uint64_t _order = 0;
    std::map<std::string, uint64_t> _serials;
    std::shared_ptr<Android> _android;
    std::shared_ptr<Ios> _ios;
};

}  // namespace App
