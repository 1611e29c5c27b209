// Copies every engine log line into P/Log/debug_log[yyyy-MM-dd_HH-mm].txt (starts in one minute share it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/Component.h"
#include "engine/Debug.h"

class LogManager : public Engine::Component {
public:
    // The line a start in the same minute writes after the earlier start's lines, before its start line.
    static constexpr const char* kSeparatorLine =
        "------------------------------ another start in the same minute ------------------------------";

    ~LogManager() override;
    std::string TypeName() const override { return "LogManager"; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogType type);
    // The file name for a local time, e.g. "debug_log[2024-03-05_14-07].txt".
    static std::string FileNameFor(std::time_t localTime);
    // The one line written when this start's lines reach the cap of `maxBytes`.
    static std::string CapLine(uint64_t maxBytes);
    const std::string& filePath() const { return _path; }

private:
    void Open();
    void WriteEntry(const std::string& text);
    void WriteBytes(const std::string& bytes);
    void Close();
    std::FILE* fileStream = nullptr;
    std::string _path;
    uint64_t _startBytes = 0;    // what this start wrote to the file
    uint64_t _maxFileBytes = 0;  // the cap on it (setting log.maxFileBytes), read when the file opens
    bool _full = false;          // the cap was reached: the file takes no more
};
