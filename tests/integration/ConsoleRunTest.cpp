// The boot scene's log console in `vantra run`: the back key, replayed with --native, shows it in the
// screenshot with errors in red and warnings in yellow, twice hides it, the scripts still hear the key,
// and the log file keeps every line meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileRead.h"
#include "engine/render/PixelImage.h"
#include "integration/TestScene.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using Engine::Render::Color32;
using Engine::Render::PixelImage;

namespace {

class ConsoleRun : public TestSupport::TempDirTest {
protected:
    struct Result {
        TestSupport::ProcessResult run;
        std::optional<PixelImage> shot;
        std::string logFile;
    };
    // The boot scene, its console keeping the newest 10 messages: the window then lists the scripts' own
    // lines, whatever the shell logged before them.
    fs::path BootSceneKeepingTen() {
        nlohmann::json scene = TestSupport::BootScene();
        int consoles = 0;
        for (auto& object : scene["objects"])
            for (auto& component : object["components"])
                if (component["type"] == "Console4Build") {
                    component["fields"]["numMaxCount"] = 10;
                    ++consoles;
                }
        EXPECT_EQ(consoles, 1);
        fs::path file = dir / "boot.json";
        std::ofstream(file) << scene.dump(2);
        return file;
    }
    Result Run(const std::string& name, const std::string& events, std::vector<std::string> extra = {}) {
        fs::path run = dir / name;
        fs::create_directories(run);
        std::ofstream(run / "events.txt") << events;
        Result result;
        std::vector<std::string> args = {
            "run",           "--editor",
            "--scripts",     TestSupport::SourcePath("tests/integration/scripts/console"),
            "--scene",       BootSceneKeepingTen().string(),
            "--native",      (run / "events.txt").string(),
            "--data",        (run / "p").string(),
            "--content-url", "http://127.0.0.1:9/",
            "--fps",         "0",
            "--frames",      "300",
            "--screen",      "640x360",
            "--screenshot",  (run / "shot.png").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        result.run = TestSupport::RunVantra(args);
        std::string bytes = Engine::ReadWholeFile((run / "shot.png").string()).value_or("");
        result.shot = Engine::Render::DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        if (fs::exists(run / "p" / "Log"))
            for (const auto& file : fs::directory_iterator(run / "p" / "Log"))
                result.logFile += Engine::ReadWholeFile(file.path().string()).value_or("");
        return result;
    }
};

bool IsRed(Color32 c) {
    return c.r > 200 && c.g < 70 && c.b < 70;
}
bool IsYellow(Color32 c) {
    return c.r > 200 && c.g > 190 && c.b < 70;
}
// Pixels passing `test` inside the console window's rectangle (a margin of 20 around it).
int CountInWindow(const PixelImage& frame, bool (*test)(Color32)) {
    int n = 0;
    for (int y = 20; y < frame.height - 20; ++y)
        for (int x = 20; x < frame.width - 20; ++x) n += test(frame.At(x, y));
    return n;
}

// Every line of the run, though the console kept 10.
void ExpectEveryLineInTheLogFile(const std::string& log) {
    for (int i = 1; i <= 60; ++i) {
        std::string line = (i % 2 == 1 ? "frame error " : "frame warning ") + std::to_string(i) + "\n";
        ASSERT_NE(log.find(line), std::string::npos) << line;
    }
}

TEST_F(ConsoleRun, TheBackKeyShowsTheConsoleAndTwoPressesHideIt) {
    Result shown = Run("once", "0.3 @key Escape\n");
    Result hidden = Run("twice", "0.3 @key Escape\n0.6 @key Escape\n");
    for (const Result* r : {&shown, &hidden}) {
        ASSERT_EQ(r->run.exitCode, 0) << r->run.output;
        // The scripts hear the back key as before.
        EXPECT_NE(r->run.output.find("back key heard by the scripts"), std::string::npos) << r->run.output;
        ASSERT_TRUE(r->shot);
        ASSERT_EQ(r->shot->width, 640);
        ExpectEveryLineInTheLogFile(r->logFile);
    }
    // Shown: the error's row in red and the warning's in yellow, in the window.
    EXPECT_GT(CountInWindow(*shown.shot, IsRed), 100);
    EXPECT_GT(CountInWindow(*shown.shot, IsYellow), 100);
    // The window's margin is the boot screen's, as without the console.
    EXPECT_EQ(shown.shot->At(5, 5), hidden.shot->At(5, 5));
    EXPECT_EQ(shown.shot->At(634, 354), hidden.shot->At(634, 354));
    // Hidden again: no console text anywhere, and the middle is the boot screen's.
    EXPECT_EQ(CountInWindow(*hidden.shot, IsRed), 0);
    EXPECT_EQ(CountInWindow(*hidden.shot, IsYellow), 0);
    EXPECT_NE(shown.shot->At(320, 180), hidden.shot->At(320, 180));
}

TEST_F(ConsoleRun, AWindowedRunShowsTheSameConsole) {
    Result headless = Run("headless", "0.3 @key Escape\n");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // a window with no display to show it on
    Result windowed = Run("windowed", "0.3 @key Escape\n", {"--window"});
    ::unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(windowed.run.exitCode, 0) << windowed.run.output;
    ASSERT_TRUE(headless.shot && windowed.shot);
    EXPECT_GT(CountInWindow(*windowed.shot, IsRed), 100);
    EXPECT_EQ(headless.shot->rgba, windowed.shot->rgba);
}

}  // namespace
