// Main-thread identity, recorded once by the host.
#include "engine/MainThread.h"

#include <atomic>
#include <thread>

#include "curl/GlobalInit.h"

namespace Engine {
namespace {
std::atomic<std::thread::id> g_main{std::this_thread::get_id()};
}
void MainThread::Claim() {
    g_main = std::this_thread::get_id();
    // libcurl's (and with it OpenSSL's) process-wide set-up belongs on the main thread, before any worker
    // thread can make the first handle.
    Curl::EnsureGlobalInit();
}
bool MainThread::IsCurrent() {
    return g_main.load() == std::this_thread::get_id();
}
}  // namespace Engine
