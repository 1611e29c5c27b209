// Copies every engine log line into P/Log/debug_log[yyyy-MM-dd_HH-mm].txt, one file per start.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

#include "engine/Component.h"
#include "engine/Debug.h"

class LogManager : public Engine::Component {
public:
    ~LogManager() override;
    std::string TypeName() const override { return "LogManager"; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void HandleLog(const std::string& message, const std::string& stackTrace, Engine::LogType type);
    // The file name for a local time, e.g. "debug_log[2024-03-05_14-07].txt".
    static std::string FileNameFor(std::time_t localTime);
    const std::string& filePath() const { return _path; }

private:
    void WriteEntry(const std::string& text);
    void Close();
    std::FILE* fileStream = nullptr;
    std::string _path;
};
