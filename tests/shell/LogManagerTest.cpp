// The per-start log file: its name, its content, and a second start within the same minute.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "shell/ILog.h"
#include "shell/LogManager.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantra-log-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        Engine::Application::Configure(dir.string(), "s", "d", Engine::RuntimePlatform::Android, false);
    }
    void TearDown() override {
        Engine::Debug::ClearLogCallback();
        fs::remove_all(dir);
    }
    fs::path dir;
};

const std::string kStart = "===================================start game=============================\n";

}  // namespace

TEST(LogFileName, FormatsTheLocalTimeToTheMinute) {
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 59;
    tm.tm_isdst = -1;
    EXPECT_EQ(LogManager::FileNameFor(std::mktime(&tm)), "debug_log[2024-03-05_14-07].txt");
}

TEST_F(LogManagerTest, WritesTheStartLineThenOneEntryPerLineAndTwoForAnError) {
    std::string path;
    {
        Engine::World world;
        auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
        path = log.filePath();
        EXPECT_EQ(fs::path(path).parent_path(), dir / "Log");
        Engine::Debug::Log("plain 中文");
        Engine::Debug::LogWarning("careful");
        Engine::Debug::LogError("broken", "at frame 1");
        ILog::Log("discarded", 1, 2);
        ILog::Error("discarded too");
        // Flushed at once: the content is on disk before the component closes the file.
        EXPECT_EQ(ReadAll(path), kStart + "plain 中文\ncareful\nbroken\nat frame 1\n");
    }
    EXPECT_EQ(ReadAll(path), kStart + "plain 中文\ncareful\nbroken\nat frame 1\n");
}

TEST_F(LogManagerTest, ASecondStartInTheSameFileLeavesNoStaleTail) {
    fs::create_directories(dir / "Log");
    std::string path = (dir / "Log" / LogManager::FileNameFor(std::time(nullptr))).string();
    std::ofstream(path) << kStart << "a long line from the earlier start that must not survive\n";
    Engine::World world;
    auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
    if (log.filePath() != path) GTEST_SKIP() << "the minute turned over between the two starts";
    Engine::Debug::Log("new");
    EXPECT_EQ(ReadAll(path), kStart + "new\n");
}

TEST_F(LogManagerTest, DisablingStopsTheCaptureAndANewRegistrationReplacesIt) {
    Engine::World world;
    auto& go = Engine::GameObject::Create("Log");
    auto& log = go.AddComponent<LogManager>();
    std::string path = log.filePath();
    go.SetActive(false);
    Engine::Debug::Log("not captured");
    go.SetActive(true);
    Engine::Debug::Log("captured");
    std::vector<std::string> other;
    Engine::Debug::SetLogCallback([&](const std::string& m, const std::string&, Engine::LogType) { other.push_back(m); });
    Engine::Debug::Log("elsewhere");
    EXPECT_EQ(ReadAll(path), kStart + "captured\n");
    EXPECT_EQ(other, std::vector<std::string>{"elsewhere"});
}
