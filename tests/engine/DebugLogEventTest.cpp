// The engine log's message event: any number of listeners beside the one callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/MainThread.h"

using Engine::Debug;
using Engine::LogType;

TEST(DebugLogEvent, EveryListenerAndTheCallbackHearEachLineAndAListenerThatLogsCannotLoop) {
    Engine::MainThread::Claim();
    std::vector<std::string> file, first, second;
    Debug::SetLogCallback([&](const std::string& m, const std::string&, LogType) { file.push_back(m); });
    auto a =
        Debug::logMessageReceived().AddListener([&](const std::string& m, const std::string&, LogType t) {
            first.push_back(m + (t == LogType::Warning ? "!" : ""));
            if (m == "ping") Debug::Log("pong");  // reaches the file only
        });
    auto b = Debug::logMessageReceived().AddListener(
        [&](const std::string& m, const std::string&, LogType) { second.push_back(m); });
    Debug::Log("ping");
    Debug::LogWarning("careful");
    EXPECT_EQ(file, (std::vector<std::string>{"ping", "pong", "careful"}));
    EXPECT_EQ(first, (std::vector<std::string>{"ping", "careful!"}));
    EXPECT_EQ(second, (std::vector<std::string>{"ping", "careful"}));
    // Replacing the callback leaves the listeners alone, and removing a listener leaves the callback.
    Debug::ClearLogCallback();
    Debug::logMessageReceived().RemoveListener(a);
    Debug::Log("later");
    EXPECT_EQ(second.back(), "later");
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(file.size(), 3u);
    Debug::logMessageReceived().RemoveListener(b);
}
