// The back key reaches "_G.EscKeyCode" once per press, on the frame it goes down; "_G.LateUpdate" never.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "integration/Subprocess.h"

namespace fs = std::filesystem;

// Runs the shell as a child process on a scratch folder named after the process id and feeds it
// two timed Escape presses from an event file. The captured output is then searched for the lines
// the scripts print.
TEST(BackKey, OneEscKeyCodeCallPerPress) {
    fs::path dir = fs::temp_directory_path() / ("vantra-backkey-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The unnamed stream closes at the end of this statement, so the events are on disk before the
    // child process starts.
    std::ofstream(dir / "events.txt")
        << "# two presses, some frames apart\n0.2 @key Escape\n0.4 @key Escape\n";
    auto r = TestSupport::RunVantra(
        {"run", "--editor", "--scripts", TestSupport::SourcePath("tests/integration/scripts/backkey"),
         "--native", (dir / "events.txt").string(), "--data", (dir / "data").string(), "--content-url",
         "http://127.0.0.1:9/", "--fps", "0", "--frames", "200"});
    fs::remove_all(dir);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("started"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("back key 1 at frame"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("back key 2 at frame"), std::string::npos) << r.output;
    // A third call would mean that one press was reported on more than one frame.
    EXPECT_EQ(r.output.find("back key 3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("presses 2"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LateUpdate must not be called"), std::string::npos) << r.output;
}
