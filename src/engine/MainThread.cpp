// Main-thread identity, recorded once by the host.
#include "engine/MainThread.h"

#include <atomic>
#include <thread>

namespace Engine {
namespace {
std::atomic<std::thread::id> g_main{std::this_thread::get_id()};
}
void MainThread::Claim() {
    g_main = std::this_thread::get_id();
}
bool MainThread::IsCurrent() {
    return g_main.load() == std::this_thread::get_id();
}
}  // namespace Engine
