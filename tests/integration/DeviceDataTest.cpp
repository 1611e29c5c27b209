// Two real runs on one data folder: preference bytes survive the restart, the same minute's log file keeps
// both starts, the file stops at its cap while stdout goes on, and NUL bytes are logged escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/FileRead.h"
#include "integration/Subprocess.h"

namespace fs = std::filesystem;
using TestSupport::Count;

namespace {
std::string ReadAll(const fs::path& path) {
    return Engine::ReadWholeFile(path.string()).value_or("");
}

}  // namespace

TEST(DeviceData, NothingIsLostAcrossTwoStartsOnOneDataFolder) {
    fs::path dir = fs::temp_directory_path() / ("vantra-devicedata-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Room for the shell's own lines and some of the script's, not for all two thousand filler lines.
    std::ofstream(dir / "settings.ini") << "[log]\nmaxFileBytes = 20000\n";
    std::vector<std::string> args = {
        "run",           "--editor",
        "--scripts",     TestSupport::SourcePath("tests/integration/scripts/devicedata"),
        "--data",        (dir / "data").string(),
        "--settings",    (dir / "settings.ini").string(),
        "--content-url", "http://127.0.0.1:9/",
        "--fps",         "0",
        "--frames",      "100"};
    auto first = TestSupport::RunVantra(args);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("preferences saved: true"), std::string::npos) << first.output;
    auto second = TestSupport::RunVantra(args);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("preferences read back, 0 changed"), std::string::npos) << second.output;

    for (const auto* run : {&first, &second}) {
        EXPECT_NE(run->output.find("line with \\x00 inside"), std::string::npos) << run->output;
        EXPECT_EQ(run->output.find('\0'), std::string::npos);
        EXPECT_NE(run->output.find("filler line 2000"), std::string::npos) << run->output;  // stdout goes on
    }

    std::vector<fs::path> logs;
    for (auto& e : fs::directory_iterator(dir / "data" / "Log")) logs.push_back(e.path());
    std::string all;
    for (const fs::path& log : logs) all += ReadAll(log);
    EXPECT_LE(all.size(), 2 * (20000u + 200u));  // per start: the cap plus the one line that says so
    EXPECT_EQ(Count(all, "start game"), 2u) << all;
    EXPECT_EQ(Count(all, "log.maxFileBytes"), 2u) << all;  // each start says once that it reached the cap
    EXPECT_EQ(Count(all, "line with \\x00 inside\n"), 2u) << all;
    EXPECT_EQ(all.find("filler line 2000"), std::string::npos) << all;
    if (logs.size() == 1)
        EXPECT_EQ(Count(all, "another start in the same minute"), 1u) << all;
    else
        EXPECT_EQ(logs.size(), 2u);  // the minute turned over between the two runs
    fs::remove_all(dir);
}
