// The log facade: three levels that shell code and scripts call; this build discards every line.
#pragma once

class ILog {
public:
    template <class... Args>
    static void Log(const Args&...) {}
    template <class... Args>
    static void Warning(const Args&...) {}
    template <class... Args>
    static void Error(const Args&...) {}
};
