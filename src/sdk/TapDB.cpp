// The process's analytics client: one AnalyticsClient on the build settings' host and the data folder P.
#include "sdk/AnalyticsClient.h"
#include "sdk/TapDBClient.h"

namespace Sdk {

namespace {
TapDBClient* g_replacement = nullptr;

AnalyticsClient& RealClient() {
    static AnalyticsClient client([] {
        AnalyticsOptions options;
        options.hostFromSettings = true;
        return options;
    }());
    return client;
}
}  // namespace

TapDBClient& TapDB() {
    return g_replacement ? *g_replacement : RealClient();
}

void SetTapDBForTests(TapDBClient* client) {
    g_replacement = client;
}

}  // namespace Sdk
