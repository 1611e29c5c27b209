// The per-start log file: its name, its content, starts within the same minute, its cap, escaped NULs.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileRead.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "shell/BuildSettings.h"
#include "shell/ILog.h"
#include "shell/LogManager.h"

namespace fs = std::filesystem;

namespace {

// A log that can't be read comes back as an empty string. The expected texts below all begin with
// the start line, so that shows up as a failed comparison.
std::string ReadAll(const std::string& path) {
    return Engine::ReadWholeFile(path).value_or("");
}

class LogManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep parallel runs and neighbouring tests out
        // of each other's folder.
        dir = fs::temp_directory_path() / ("vantra-log-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder from an earlier process with the same id would make the first start
        // look like a second one and add a separator line.
        fs::remove_all(dir);
        Engine::Application::Configure(dir.string(), "s", "d", Engine::RuntimePlatform::Android, false);
    }
    void TearDown() override {
        // The last test leaves a callback that refers to a vector on its own stack, so it must go
        // before anything logs again.
        Engine::Debug::ClearLogCallback();
        // A tiny cap set by one test would otherwise cut the log of the next.
        BuildSettings::Reset();
        fs::remove_all(dir);
    }
    fs::path dir;
};

const std::string kStart = "===================================start game=============================\n";
// The line feed is added here because kSeparatorLine has none. The cap tests count it through
// kSeparator.size().
const std::string kSeparator = std::string(LogManager::kSeparatorLine) + "\n";

}  // namespace

TEST(LogFileName, FormatsTheLocalTimeToTheMinute) {
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and prints as "03". Second
    // 59 shows that seconds are dropped, not rounded up to 14-08.
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 59;
    // A negative value lets mktime work out daylight saving for that date. A fixed guess could
    // move the hour by one when the time is turned back into local time.
    tm.tm_isdst = -1;
    EXPECT_EQ(LogManager::FileNameFor(std::mktime(&tm)), "debug_log[2024-03-05_14-07].txt");
}

TEST_F(LogManagerTest, WritesTheStartLineThenOneEntryPerLineAndTwoForAnError) {
    // Declared outside the block so that the file can be read again once the world and its
    // component are gone.
    std::string path;
    {
        Engine::World world;
        auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
        path = log.filePath();
        EXPECT_EQ(fs::path(path).parent_path(), dir / "Log");
        Engine::Debug::Log("plain 中文");
        Engine::Debug::LogWarning("careful");
        Engine::Debug::LogError("broken", "at frame 1");
        // These two calls must leave no trace: the expected content goes straight from the error's
        // second line to the end of the file.
        ILog::Log("discarded", 1, 2);
        ILog::Error("discarded too");
        // Flushed at once: the content is on disk before the component closes the file.
        EXPECT_EQ(ReadAll(path), kStart + "plain 中文\ncareful\nbroken\nat frame 1\n");
    }
    // The same text as before the world went away: closing the log adds no line of its own.
    EXPECT_EQ(ReadAll(path), kStart + "plain 中文\ncareful\nbroken\nat frame 1\n");
}

TEST_F(LogManagerTest, ASecondStartInTheSameMinuteAppendsAfterASeparatorLine) {
    const std::string earlier = kStart + "a line from the earlier start\n";
    // An earlier start that ended cleanly, and one killed in the middle of a line.
    for (const std::string& before : {earlier, earlier + "cut off"}) {
        SCOPED_TRACE(before);
        // Each round needs a folder with nothing but the prepared file, or the second round would
        // append to the first one's log.
        fs::remove_all(dir / "Log");
        fs::create_directories(dir / "Log");
        std::string path = (dir / "Log" / LogManager::FileNameFor(std::time(nullptr))).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the component opens the file.
        std::ofstream(path, std::ios::binary) << before;
        Engine::World world;
        auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
        // The name above came from an earlier clock reading than the component's own. If the
        // minute changed in between, the component wrote to another file and the comparison would
        // mean nothing.
        if (log.filePath() != path) GTEST_SKIP() << "the minute turned over between the two starts";
        Engine::Debug::Log("new");
        // A log that ends in "cut off" first gets a line feed, so the separator starts on a line
        // of its own. One that already ends in a line feed gets no blank line.
        std::string lineEnd = before.back() == '\n' ? "" : "\n";
        EXPECT_EQ(ReadAll(path), before + lineEnd + kSeparator + kStart + "new\n");
    }
}

TEST_F(LogManagerTest, ThreeStartsInOneMinuteKeepAllThreeLogs) {
    std::string path;
    for (const char* line : {"first", "second", "third"}) {
        // The world lives for one round, so each start has closed the file before the next one
        // opens it.
        Engine::World world;
        auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
        if (!path.empty() && log.filePath() != path) GTEST_SKIP() << "the minute turned over between starts";
        path = log.filePath();
        Engine::Debug::Log(line);
    }
    EXPECT_EQ(ReadAll(path),
              kStart + "first\n" + kSeparator + kStart + "second\n" + kSeparator + kStart + "third\n");
}

TEST_F(LogManagerTest, ANulInsideAMessageIsKeptEscapedInTheFileAndOnStdout) {
    Engine::World world;
    auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
    Engine::Debug::SetConsoleEcho(true);
    ::testing::internal::CaptureStdout();
    // The length is given because a plain C string would end at the first NUL. These four bytes
    // are a, NUL, b, NUL, and each NUL is shown as the four characters \x00.
    Engine::Debug::Log(std::string("a\0b\0", 4));
    Engine::Debug::LogError(std::string("\0err", 4), std::string("at\0 frame 1", 11));
    std::string out = ::testing::internal::GetCapturedStdout();
    // TearDown does not touch the echo, so it is switched off here or later tests would print
    // their log lines too.
    Engine::Debug::SetConsoleEcho(false);
    EXPECT_EQ(ReadAll(log.filePath()), kStart + "a\\x00b\\x00\n\\x00err\nat\\x00 frame 1\n");
    EXPECT_EQ(out, "a\\x00b\\x00\n\\x00err\nat\\x00 frame 1\n");
}

TEST_F(LogManagerTest, TheFileStopsAtItsCapWithOneLineSayingSoWhileStdoutGoesOn) {
    // The start line (75 bytes with its line feed) and two entries of ten fit; the third does not.
    BuildSettings::SetLogMaxFileBytes(kStart.size() + 20 + 5);
    Engine::World world;
    auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
    Engine::Debug::SetConsoleEcho(true);
    ::testing::internal::CaptureStdout();
    for (const char* line : {"line 0001", "line 0002", "line 0003", "line 0004"}) Engine::Debug::Log(line);
    std::string out = ::testing::internal::GetCapturedStdout();
    Engine::Debug::SetConsoleEcho(false);
    EXPECT_EQ(ReadAll(log.filePath()),
              kStart + "line 0001\nline 0002\n" + LogManager::CapLine(kStart.size() + 25) + "\n");
    EXPECT_EQ(out, "line 0001\nline 0002\nline 0003\nline 0004\n");
}

TEST_F(LogManagerTest, AStartAfterOneThatFilledTheFileHasItsOwnRoom) {
    fs::create_directories(dir / "Log");
    std::string path = (dir / "Log" / LogManager::FileNameFor(std::time(nullptr))).string();
    std::string earlier = kStart + "old\n" + LogManager::CapLine(kStart.size() + 4) + "\n";
    std::ofstream(path, std::ios::binary) << earlier;
    // Room for the separator, the start line and the four bytes of "new" with its line feed. What
    // the earlier start wrote is not counted, but the separator is part of the new start's share.
    BuildSettings::SetLogMaxFileBytes(kSeparator.size() + kStart.size() + 4);
    Engine::World world;
    auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
    if (log.filePath() != path) GTEST_SKIP() << "the minute turned over between the two starts";
    Engine::Debug::Log("new");
    // Nine bytes with the line feed and no room left, so the cap line takes its place.
    Engine::Debug::Log("too much");
    EXPECT_EQ(ReadAll(path), earlier + kSeparator + kStart + "new\n" +
                                 LogManager::CapLine(kSeparator.size() + kStart.size() + 4) + "\n");
}

TEST_F(LogManagerTest, TheCapComesFromTheSettingsFile) {
    // SetUp only removes the folder, and no component has made it yet, so the settings file needs
    // it created first.
    fs::create_directories(dir);
    std::string settings = (dir / "settings.ini").string();
    std::ofstream(settings) << "[log]\nmaxFileBytes = " << kStart.size() + 4 << "\n";
    BuildSettings::LoadFile(settings);
    EXPECT_EQ(BuildSettings::LogMaxFileBytes(), kStart.size() + 4);
    Engine::World world;
    auto& log = Engine::GameObject::Create("Log").AddComponent<LogManager>();
    Engine::Debug::Log("abc");  // four bytes with the line feed: fits exactly
    Engine::Debug::Log("d");
    EXPECT_EQ(ReadAll(log.filePath()), kStart + "abc\n" + LogManager::CapLine(kStart.size() + 4) + "\n");
}

TEST(LogCapSetting, DefaultsTo64MiBAndTakesOnlyAWholeNumberAboveZero) {
    BuildSettings::Reset();
    // This test has no fixture to restore the settings, hence the Reset above. The default is
    // 67108864 bytes.
    EXPECT_EQ(BuildSettings::LogMaxFileBytes(), 64u << 20);
    std::string settings =
        (fs::temp_directory_path() / ("vantra-logcap-" + std::to_string(::getpid()) + ".ini")).string();
    // "1e6" and "12 MiB" begin with valid digits, so the whole value has to be a number, not just
    // its start. The last one is larger than 64 bits can hold and must be refused, not wrapped or
    // clamped.
    for (const char* bad : {"0", "-1", "abc", "1e6", "12 MiB", "", "1000000000000000000000"}) {
        SCOPED_TRACE(bad);
        std::ofstream(settings) << "[log]\nmaxFileBytes = " << bad << "\n";
        try {
            BuildSettings::LoadFile(settings);
            // Reached only if LoadFile does not throw. The failure is recorded and the loop goes
            // on to the next value.
            ADD_FAILURE() << "accepted";
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find("log.maxFileBytes"), std::string::npos) << e.what();
        }
        // A refused file must leave the cap that was in force.
        EXPECT_EQ(BuildSettings::LogMaxFileBytes(), 64u << 20);
    }
    fs::remove(settings);
}

TEST_F(LogManagerTest, DisablingStopsTheCaptureAndANewRegistrationReplacesIt) {
    Engine::World world;
    auto& go = Engine::GameObject::Create("Log");
    auto& log = go.AddComponent<LogManager>();
    std::string path = log.filePath();
    go.SetActive(false);
    Engine::Debug::Log("not captured");
    // Capture resumes in the same file: the expected text has one start line and no separator, so
    // this is not treated as a new start.
    go.SetActive(true);
    Engine::Debug::Log("captured");
    std::vector<std::string> other;
    // There is one callback at a time. This one takes the place of the component's, so "elsewhere"
    // reaches the vector and not the file.
    Engine::Debug::SetLogCallback(
        [&](const std::string& m, const std::string&, Engine::LogType) { other.push_back(m); });
    Engine::Debug::Log("elsewhere");
    EXPECT_EQ(ReadAll(path), kStart + "captured\n");
    EXPECT_EQ(other, std::vector<std::string>{"elsewhere"});
}
