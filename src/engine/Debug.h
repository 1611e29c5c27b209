// The engine log: every line goes to the console echo (when on), to the one log-message callback (the log
// file's) and to the log-message event, which any number of listeners hear (the console).
#pragma once

#include <functional>
#include <string>

#include "engine/Event.h"

namespace Engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

using LogCallback =
    std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

class Debug {
public:
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    // Errors carry a stack trace: the given one, or the native call stack when none is given.
    static void LogError(const std::string& message, const std::string& stackTrace = {});
    static void LogException(const std::string& message, const std::string& stackTrace = {});
    static void Write(LogType type, const std::string& message, const std::string& stackTrace);

    // The engine's log-message callback; a new registration replaces the earlier one. Lines logged
    // off the main thread reach only the console echo.
    static void SetLogCallback(LogCallback callback);
    static void ClearLogCallback();
    // Every line logged on the main thread, after the callback. A line logged by a listener reaches the
    // callback but no listener, so a listener that logs cannot loop.
    using LogMessageEvent = Events::ListenerList<const std::string&, const std::string&, LogType>;
    static LogMessageEvent& logMessageReceived();
    // The desktop host mirrors every line to stdout.
    static void SetConsoleEcho(bool on);
    static std::string CurrentStackTrace();
};

}  // namespace Engine
