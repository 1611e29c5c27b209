// Curl::EnsureGlobalInit: libcurl's process-wide set-up, done once before the first handle.
#pragma once

#include <curl/curl.h>

namespace Curl {

inline void EnsureGlobalInit() {
    // A function-local static: initialised once, thread-safely, whichever thread comes first.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

}  // namespace Curl
