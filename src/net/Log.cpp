// The networking log sink, guarded so that any thread may write.
#include "net/Log.h"

#include <memory>
#include <mutex>

namespace Net::Log {
namespace {
std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
}  // namespace

void SetSink(Sink sink) {
    std::lock_guard lock(SinkLock());
    CurrentSink() = std::move(sink);
}

void Info(std::string_view line) {
    std::lock_guard lock(SinkLock());
    if (CurrentSink()) CurrentSink()(line);
}

}  // namespace Net::Log
