// The per-start log file: created on enable, one flushed entry per line, closed on destroy.
#include "shell/LogManager.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/Application.h"

namespace {
const char* kStartLine = "===================================start game=============================";
}

LogManager::~LogManager() { Close(); }

std::string LogManager::FileNameFor(std::time_t localTime) {
    std::tm tm{};
    localtime_r(&localTime, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M", &tm);
    return std::string("debug_log[") + stamp + "].txt";
}

void LogManager::OnEnable() {
    if (!fileStream) {
        namespace fs = std::filesystem;
        fs::path folder = fs::path(Engine::Application::persistentDataPath()) / "Log";
        fs::create_directories(folder);  // throws on failure: enabling fails and no capture is registered
        _path = (folder / FileNameFor(std::time(nullptr))).string();
        // A file from an earlier start in the same minute is rewritten from its first byte and cut, so
        // none of its older lines are left behind the new ones.
        fileStream = std::fopen(_path.c_str(), "w+b");
        if (!fileStream)
            throw std::system_error(errno, std::generic_category(), "cannot open log file " + _path);
        WriteEntry(kStartLine);
    }
    Engine::Debug::SetLogCallback(
        [this](const std::string& message, const std::string& stackTrace, Engine::LogType type) {
            HandleLog(message, stackTrace, type);
        });
}

void LogManager::OnDisable() { Engine::Debug::ClearLogCallback(); }

void LogManager::OnDestroy() { Close(); }

void LogManager::HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogType type) {
    WriteEntry(message);
    if (type == Engine::LogType::Error || type == Engine::LogType::Exception) WriteEntry(stackTrace);
}

void LogManager::WriteEntry(const std::string& text) {
    if (!fileStream) return;
    std::fwrite(text.data(), 1, text.size(), fileStream);
    std::fputc('\n', fileStream);
    std::fflush(fileStream);
}

void LogManager::Close() {
    if (fileStream) {
        std::fflush(fileStream);
        std::fclose(fileStream);
        fileStream = nullptr;
    }
}
