// The engine log: every line goes to the console echo (when on) and to the one log-message callback.
#pragma once

#include <functional>
#include <string>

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
    // The desktop host mirrors every line to stdout.
    static void SetConsoleEcho(bool on);
    static std::string CurrentStackTrace();
};

}  // namespace Engine
