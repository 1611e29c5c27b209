// The per-start log file: opened on enable, one flushed entry per line up to a size cap, closed on destroy.
#include "shell/LogManager.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/Application.h"
#include "engine/LogText.h"
#include "shell/BuildSettings.h"

namespace {
const char* kStartLine = "===================================start game=============================";
}

LogManager::~LogManager() {
    Close();
}

std::string LogManager::FileNameFor(std::time_t localTime) {
    std::tm tm{};
    localtime_r(&localTime, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M", &tm);
    return std::string("debug_log[") + stamp + "].txt";
}

std::string LogManager::CapLine(uint64_t maxBytes) {
    return "the log file reached its size cap of " + std::to_string(maxBytes) +
           " bytes (setting log.maxFileBytes): the rest of this start's log is not written to it";
}

void LogManager::OnEnable() {
    if (!fileStream) Open();
    Engine::Debug::SetLogCallback([this](const std::string& message, const std::string& stackTrace,
                                         Engine::LogType type) { HandleLog(message, stackTrace, type); });
}

void LogManager::Open() {
    namespace fs = std::filesystem;
    fs::path folder = fs::path(Engine::Application::persistentDataPath()) / "Log";
    fs::create_directories(folder);  // throws on failure: enabling fails and no capture is registered
    _path = (folder / FileNameFor(std::time(nullptr))).string();
    // A file from an earlier start in the same minute is appended to, so neither start's lines are lost.
    fileStream = std::fopen(_path.c_str(), "a+b");
    if (!fileStream) throw std::system_error(errno, std::generic_category(), "cannot open log file " + _path);
    struct stat info {};
    bool earlierStart = ::fstat(::fileno(fileStream), &info) == 0 && info.st_size > 0;
    // The cap bounds what this start writes: an earlier start that filled the file leaves this one room.
    _startBytes = 0;
    _maxFileBytes = BuildSettings::LogMaxFileBytes();
    _full = false;
    if (earlierStart) {
        // An earlier start killed in the middle of a line left it without its line feed.
        bool endsLine = std::fseek(fileStream, -1, SEEK_END) == 0 && std::fgetc(fileStream) == '\n';
        std::fseek(fileStream, 0, SEEK_END);  // a read is followed by a seek before the next write
        if (!endsLine) WriteBytes("\n");
        WriteEntry(kSeparatorLine);
    }
    WriteEntry(kStartLine);
}

void LogManager::OnDisable() {
    Engine::Debug::ClearLogCallback();
}

void LogManager::OnDestroy() {
    Close();
}

void LogManager::HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogType type) {
    WriteEntry(message);
    if (type == Engine::LogType::Error || type == Engine::LogType::Exception) WriteEntry(stackTrace);
}

void LogManager::WriteEntry(const std::string& text) {
    if (!fileStream || _full) return;
    std::string line = Engine::EscapeNulInLogText(text) + '\n';
    // Whole entries only: the first one that does not fit is replaced by the line saying so.
    if (_startBytes + line.size() > _maxFileBytes) {
        _full = true;
        line = CapLine(_maxFileBytes) + '\n';
    }
    WriteBytes(line);
}

void LogManager::WriteBytes(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), fileStream);
    std::fflush(fileStream);  // at once, so that nothing is lost if the process dies
    _startBytes += bytes.size();
}

void LogManager::Close() {
    if (fileStream) {
        std::fflush(fileStream);
        std::fclose(fileStream);
        fileStream = nullptr;
    }
}
