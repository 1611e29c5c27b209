// Sound in a real run: the boot scene's AudioMgr plays packed clips on the dummy driver, and the device falls
// back, with one warning, from a driver that does not open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "integration/Subprocess.h"
#include "support/TempDir.h"
#include "support/WavFile.h"

namespace fs = std::filesystem;
using TestSupport::Count;
using TestSupport::RunVantra;
using TestSupport::SourcePath;

namespace {

class AudioRun : public TestSupport::TempDirTest {
protected:
    void SetUp() override {
        fs::create_directories(dir / "src/resources/audio");
        fs::create_directories(dir / "src/scripts");
        fs::copy_file(SourcePath("tests/integration/scripts/audio/Init.lua"), dir / "src/scripts/Init.lua");
        std::ofstream(dir / "src/resources/audio/tone.wav", std::ios::binary) << AudioTest::WavFile(2.0);
        std::ofstream(dir / "src/resources/audio/click.wav", std::ios::binary) << AudioTest::WavFile(1.0);
        auto pack = RunVantra({"pack", (dir / "src").string(), (dir / "S").string(), "--settings",
                               SourcePath("config/default.ini")});
        ASSERT_EQ(pack.exitCode, 0) << pack.output;
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
    TestSupport::ProcessResult Run(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);  // the child inherits it
        return RunVantra({"run", "--editor", "--scripts", (dir / "src/scripts").string(), "--streaming",
                          (dir / "S").string(), "--data", (dir / "P").string(), "--content-url",
                          "http://127.0.0.1:9/", "--seconds", "10"});
    }
};

TEST_F(AudioRun, BootSceneAudioMgrPlaysPackedClipsOnTheDummyDriver) {
    auto run = Run("dummy");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {
             "audio: music tone.wav playing true",
             "audio: effects playing true true false",
             // Both paused, then the first takes the new clip; the second stays paused.
             "audio: after an interrupting effect true false",
             "audio: music stopped, playing false",
             "audio: button click.wav playing true",  // the clip the scene names
             "audio: empty pool false",
         })
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    EXPECT_NE(run.output.find("sourcePool is empty"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "Audio: "), 0u) << run.output;  // the named driver opens without a word
}

TEST_F(AudioRun, DriverThatDoesNotOpenFallsBackWithOneWarning) {
    auto run = Run("no-such-driver");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Count(run.output, "SDL_AUDIODRIVER=no-such-driver"), 1u) << run.output;
    EXPECT_NE(run.output.find("audio: music tone.wav playing true"), std::string::npos) << run.output;
}

}  // namespace
