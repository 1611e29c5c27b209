// The chat store in `vantra run`: Main loads S/emoji.txt before its first frame, and a role's history,
// kept relative to the working folder, survives into the next run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "integration/Subprocess.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder that serves as the child's working folder and holds its data
// folder P and streaming folder S. Run starts the shell on these same paths every time, so
// whatever one run leaves behind is there for the next run of the same test. The tests put an
// emoji table into S or leave it empty, then look for what the scripts print.
class ChatStoreRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantra-chatstore-" + std::to_string(::getpid()));
        // Chat history left by an earlier process with the same id would break the check for an
        // empty first history.
        fs::remove_all(dir);
        fs::create_directories(dir / "S");
    }
    void TearDown() override { fs::remove_all(dir); }
    TestSupport::ProcessResult Run() {
        return TestSupport::RunVantra(
            {"run", "--editor", "--scripts", TestSupport::SourcePath("tests/integration/scripts/chatstore"),
             "--data", (dir / "P").string(), "--streaming", (dir / "S").string(), "--content-url",
             "http://127.0.0.1:9/", "--fps", "0", "--frames", "300"},
            60, dir.string());
    }
    fs::path dir;
};

}  // namespace

TEST_F(ChatStoreRun, TheEmojiTableIsLoadedAtStartAndAHistorySurvivesARestart) {
    std::ofstream(dir / "S" / "emoji.txt") << "id\tkey\tname\tx\ty\tsize\n1\t[smile]\ts\t0\t0\t32\n";
    auto first = Run();
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("Emoji Text Load Finish.........."), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("emoji 40 [smile]"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("history []"), std::string::npos) << first.output;
    EXPECT_TRUE(fs::exists(dir / "Chat1001.txt"));  // the role path as formed: in the working folder

    auto second = Run();
    EXPECT_EQ(second.exitCode, 0) << second.output;
    // The C++ literal's double backslash matches a printed backslash and n, not a real line break.
    EXPECT_NE(second.output.find("history [run 1\\n]"), std::string::npos) << second.output;
}

TEST_F(ChatStoreRun, AMissingEmojiTableIsOneErrorLineAndTheRunGoesOn) {
    auto r = Run();
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find((dir / "S").string() + "/emoji.txt下载失败"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("emoji 0 none"), std::string::npos) << r.output;
}
