// Engine log: console echo under a lock, callback on the main thread only.
#include "engine/Debug.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/LogText.h"
#include "engine/MainThread.h"

namespace Engine {
namespace {
std::mutex g_echoMutex;
bool g_echo = false;
LogCallback& Callback() {
    static LogCallback callback;
    return callback;
}
bool g_inCallback = false;
bool g_inListeners = false;

// Sets a flag for the length of a call, also when the call throws.
struct Flag {
    bool& flag;
    explicit Flag(bool& f) : flag(f) { flag = true; }
    ~Flag() { flag = false; }
};
}  // namespace

Debug::LogMessageEvent& Debug::logMessageReceived() {
    static LogMessageEvent event;
    return event;
}

void Debug::Log(const std::string& message) {
    Write(LogType::Log, message, {});
}
void Debug::LogWarning(const std::string& message) {
    Write(LogType::Warning, message, {});
}
void Debug::LogError(const std::string& message, const std::string& stackTrace) {
    Write(LogType::Error, message, stackTrace.empty() ? CurrentStackTrace() : stackTrace);
}
void Debug::LogException(const std::string& message, const std::string& stackTrace) {
    Write(LogType::Exception, message, stackTrace.empty() ? CurrentStackTrace() : stackTrace);
}

void Debug::Write(LogType type, const std::string& message, const std::string& stackTrace) {
    {
        std::lock_guard lock(g_echoMutex);
        if (g_echo) {
            // A NUL inside a line is shown escaped, as in the log file.
            std::string line = EscapeNulInLogText(message);
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            if ((type == LogType::Error || type == LogType::Exception) && !stackTrace.empty()) {
                std::string trace = EscapeNulInLogText(stackTrace);
                std::fwrite(trace.data(), 1, trace.size(), stdout);
                if (trace.back() != '\n') std::fputc('\n', stdout);
            }
            std::fflush(stdout);
        }
    }
    if (!MainThread::IsCurrent()) return;
    // A callback that logs must not recurse into itself; nor a listener.
    if (!g_inCallback && Callback()) {
        Flag busy(g_inCallback);
        Callback()(message, stackTrace, type);
    }
    if (!g_inListeners) {
        Flag busy(g_inListeners);
        logMessageReceived().Invoke(message, stackTrace, type);
    }
}

void Debug::SetLogCallback(LogCallback callback) {
    Callback() = std::move(callback);
}
void Debug::ClearLogCallback() {
    Callback() = nullptr;
}
void Debug::SetConsoleEcho(bool on) {
    std::lock_guard lock(g_echoMutex);
    g_echo = on;
}

std::string Debug::CurrentStackTrace() {
    void* frames[32];
    int count = backtrace(frames, 32);
    std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count), &std::free);
    std::string trace;
    // Skip this function and the Debug entry point that called it.
    for (int i = 2; symbols && i < count; ++i) {
        std::string frame = symbols.get()[i];
        // "binary(mangled+0x1f) [0x...]": show the demangled function where the binary exports it.
        auto open = frame.find('('), plus = frame.find('+', open);
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
            std::string mangled = frame.substr(open + 1, plus - open - 1);
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> name(
                abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
            if (status == 0 && name) frame = name.get();
        }
        trace += "  at " + frame + '\n';
    }
    return trace;
}

}  // namespace Engine
