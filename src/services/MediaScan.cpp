// The media scan request through the engine's Android bridge.
#include "services/MediaScan.h"

#include <vector>

#include "engine/Debug.h"
#include "engine/Native.h"

namespace {
constexpr const char* kMediaScannerClass = "android.media.MediaScannerConnection";
}

void RequestMediaScan(const std::string& path) {
    using namespace Engine::Native;
    try {
        JavaObjectPtr activity = CurrentActivity();
        if (!activity) {
            Engine::Debug::LogWarning("media scan not asked, no current activity: " + path);
            return;
        }
        // The connection, with no client, only names the class whose static scanFile is called.
        JavaObjectPtr connection = JavaClass(kMediaScannerClass).New({activity, nullptr});
        JavaArgs args{activity, std::vector<std::string>{path}, nullptr, nullptr};
        if (connection)
            connection->CallStatic("scanFile", args);
        else
            JavaClass(kMediaScannerClass).CallStatic("scanFile", args);
    } catch (const MissingNativeError& e) {
        Engine::Debug::LogWarning("media scan not asked (" + std::string(e.what()) + "): " + path);
    }
}
