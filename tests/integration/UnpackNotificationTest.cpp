// The unpack notifications arrive as native messages on Main's object and act once per process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "integration/Subprocess.h"

namespace fs = std::filesystem;
using TestSupport::Count;

TEST(UnpackNotification, EachNativeNotificationStartsOneRunAndWritesThePreferenceOnce) {
    fs::path dir = fs::temp_directory_path() / ("vantra-unpack-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each first notification starts a hot-update run (in editor mode: a new start of the scripts).
    std::ofstream(dir / "events.txt") << "0.5 ScriptRoot UnZipFinish\n"
                                         "1.0 ScriptRoot UnZipFinish \"\"\n"
                                         "1.5 ScriptRoot UnzipError\n"
                                         "2.0 ScriptRoot UnzipError\n"
                                         "2.5 @quit\n";
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "run",           "--editor",
            "--scripts",     TestSupport::SourcePath("tests/integration/scripts/unpack"),
            "--data",        (dir / "data").string(),
            "--content-url", "http://127.0.0.1:9/",
            "--fps",         "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return TestSupport::RunVantra(args);
    };
    auto r = run({"--native", (dir / "events.txt").string(), "--frames", "400"});
    // A later start of the process reads back what the preference store kept.
    auto again = run({"--frames", "30"});
    fs::remove_all(dir);

    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("has no receiver"), std::string::npos) << r.output;
    // The start-up run, then one for the first UnZipFinish and one for the first UnzipError.
    EXPECT_EQ(Count(r.output, "LuaComponent ...... LoadStart()"), 3u) << r.output;
    EXPECT_EQ(Count(r.output, "scripts started, ingame 0"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "scripts started, ingame 1"), 1u) << r.output;
    EXPECT_EQ(Count(r.output, "scripts started, ingame 7"), 1u) << r.output;
    // The second UnZipFinish left the preference as the scripts set it.
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(Count(again.output, "scripts started, ingame 7"), 1u) << again.output;
}
