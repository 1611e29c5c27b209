// What a user types to `vantra run`: data folders by bare name or ".", content URLs, folders where files
// belong, device-event times, quit codes and deeply nested scenes, each run through the real executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "integration/Subprocess.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder of its own for each test, removed at the end.
class RunInputs : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir =
            fs::temp_directory_path() / ("vantra-inputs-" + std::to_string(::getpid()) + "-" + info->name());
        // Removes what an earlier process with the same id may have left. The folder has to exist
        // again before canonical, which throws on a missing path.
        fs::remove_all(dir);
        fs::create_directories(dir);
        dir = fs::canonical(dir);  // the run sees its current folder without symbolic links
    }
    void TearDown() override { fs::remove_all(dir); }

    // Editor-mode scripts whose Init.lua is `script`, in a folder of their own.
    std::string Scripts(const std::string& name, const std::string& script) {
        fs::path folder = dir / name;
        fs::create_directories(folder);
        // Opening the file truncates it, so a test may call this again with the same name and get
        // the new script in place of the old one.
        std::ofstream(folder / "Init.lua") << script;
        return folder.string();
    }

    // A run of a few unthrottled frames that asks no server (port 9 on loopback refuses).
    TestSupport::ProcessResult Run(std::vector<std::string> extra, const std::string& cwd = {}) {
        std::vector<std::string> args = {"run", "--editor", "--fps", "0", "--frames", "60"};
        // A default is added only when the test did not pass the flag itself, so a test of
        // --content-url or --data has its own value as the only one on the command line.
        if (std::find(extra.begin(), extra.end(), "--content-url") == extra.end())
            extra.insert(extra.end(), {"--content-url", "http://127.0.0.1:9/"});
        if (std::find(extra.begin(), extra.end(), "--data") == extra.end())
            extra.insert(extra.end(), {"--data", (dir / "data").string()});
        args.insert(args.end(), extra.begin(), extra.end());
        return TestSupport::RunVantra(args, 30, cwd);
    }

    fs::path dir;
};

// Counts newline characters, so a result of 1 also requires the message to end with one; text
// without a newline counts as 0.
size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The text after `key` up to the end of its line in the run's output, or "" when it is not there.
std::string ValueAfter(const std::string& output, const std::string& key) {
    size_t at = output.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    // When the value stands on a last line without a newline, find returns npos; the length is
    // then far too large and substr cuts it at the end of the output.
    return output.substr(at, output.find('\n', at) - at);
}

// A chain of `levels` objects, each the only child of the one before.
std::string NestedScene(int levels) {
    // For two levels the result is {"objects": [{"name": "L", "children": [{"name": "L",
    // "children": []}]}]}: the first loop opens an object and its list per level, the second
    // closes them in reverse.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i) text += R"({"name": "L", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

// Each folder is printed behind its own key on its own line, which is the form ValueAfter picks
// apart.
const char* const kPrintFolders = R"(
function Start()
    print("persistent=" .. Engine.Application.persistentDataPath)
    print("data=" .. Engine.Application.dataPath)
    Engine.Application.Quit(0)
end
)";

}  // namespace

TEST_F(RunInputs, DataFolderGivenAsABareNameOrAsTheCurrentFolder) {
    std::string scripts = Scripts("scripts", kPrintFolders);
    struct Case {
        std::string data;
        fs::path persistent;
        fs::path application;
    };
    // The names are relative to `dir`, the run's current folder. The data path is the parent of
    // the persistent one, so "." gives `dir` and the folder above it. The last two cases show that
    // a leading "./", a trailing slash and ".." are gone from the paths the scripts see.
    const Case cases[] = {
        {"P", dir / "P", dir},
        {".", dir, dir.parent_path()},
        {"./P/", dir / "P", dir},
        {"P/../Q", dir / "Q", dir},
    };
    for (const auto& c : cases) {
        auto r = Run({"--scripts", scripts, "--data", c.data}, dir.string());
        EXPECT_EQ(r.exitCode, 0) << c.data << "\n" << r.output;
        EXPECT_EQ(ValueAfter(r.output, "persistent="), c.persistent.string()) << c.data << "\n" << r.output;
        EXPECT_EQ(ValueAfter(r.output, "data="), c.application.string()) << c.data << "\n" << r.output;
        // The fixture creates neither P nor Q, so finding them as folders shows that the run made
        // them.
        EXPECT_TRUE(fs::is_directory(c.persistent)) << c.data;
    }
}

TEST_F(RunInputs, ContentUrlIsHttpOrHttpsOnly) {
    std::string scripts = Scripts("scripts", "function Start() Engine.Application.Quit(0) end\n");
    const std::pair<std::string, int> cases[] = {
        {"http://127.0.0.1:9/", 0},
        {"https://127.0.0.1:9/", 0},
        {"ftp://127.0.0.1:9/", 2},
        {"file:///etc/", 2},
        {"127.0.0.1:9", 2},
        {"HTTP//127.0.0.1:9/", 2},
        {"", 2},
    };
    for (const auto& [url, code] : cases) {
        auto r = Run({"--scripts", scripts, "--content-url", url});
        EXPECT_EQ(r.exitCode, code) << url << "\n" << r.output;
        if (code != 2) continue;
        EXPECT_EQ(Lines(r.output), 1u) << url << "\n" << r.output;
        EXPECT_NE(r.output.find("--content-url"), std::string::npos) << r.output;
    }
}

TEST_F(RunInputs, AFolderWhereAFileBelongsIsAOneLineError) {
    fs::create_directories(dir / "folder");
    // Each of these flags expects a file. The folder exists, so a check for existence alone would
    // let it through; the message must name the path.
    const char* flags[] = {"--settings", "--native", "--scene"};
    for (const char* flag : flags) {
        auto r = Run({flag, (dir / "folder").string()});
        EXPECT_EQ(r.exitCode, 2) << flag << "\n" << r.output;
        EXPECT_EQ(Lines(r.output), 1u) << flag << "\n" << r.output;
        EXPECT_NE(r.output.find((dir / "folder").string()), std::string::npos) << r.output;
    }
}

TEST_F(RunInputs, EventTimesThatAreNotNumbersOrGoBackAreMalformedLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"nan SDKControl Op x\n1 @quit\n", "line 1:"},
        {"0.1 @focus false\n# a comment does not count\ninf @quit\n", "line 3:"},
        {"0.5 @focus false\n0.2 @quit\n", "line 2:"},
    };
    for (const auto& [events, line] : cases) {
        std::ofstream(dir / "events.txt", std::ios::trunc) << events;
        auto r = Run({"--native", (dir / "events.txt").string()});
        EXPECT_EQ(r.exitCode, 2) << events << "\n" << r.output;
        EXPECT_EQ(Lines(r.output), 1u) << r.output;
        EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    }
}

TEST_F(RunInputs, QuitCodesOutsideZeroTo255ExitWithOneAndAWarning) {
    struct Case {
        const char* code;
        int exit;
        bool warns;
    };
    // 255 and 256 mark the upper edge. A POSIX exit status keeps eight bits, so 256 passed on
    // unchanged would look like 0, a success. In Lua 0/0 is not a number, and 2^40 does not fit a
    // 32-bit integer.
    const Case cases[] = {
        {"0", 0, false}, {"7", 7, false},  {"255", 255, false}, {"256", 1, true},
        {"-1", 1, true}, {"1.5", 1, true}, {"0/0", 1, true},    {"2^40", 1, true},
    };
    for (const auto& c : cases) {
        std::string scripts =
            Scripts("quit", std::string("function Start() Engine.Application.Quit(") + c.code + ") end\n");
        auto r = Run({"--scripts", scripts});
        EXPECT_EQ(r.exitCode, c.exit) << c.code << "\n" << r.output;
        // Compares presence with the expected flag, so a valid code that prints the warning fails
        // as surely as an invalid one that does not.
        EXPECT_EQ(r.output.find("an exit code is a whole number from 0 to 255") != std::string::npos, c.warns)
            << c.code << "\n"
            << r.output;
    }
}

TEST_F(RunInputs, ScenesNestedPastTheLimitAreErrorsNotCrashes) {
    struct Case {
        int levels;
        int exit;
        const char* reason;
    };
    // 256 is the last depth accepted and 257 the first refused. Each level opens a brace and a
    // bracket, so 257 levels nest 516 deep in the JSON text, still below 1024; 20000 levels are
    // past both limits and must be reported with the 1024 one.
    const Case cases[] = {
        {256, 0, ""},
        {257, 2, "nested deeper than 256 levels"},
        {20000, 2, "deeper than 1024 levels"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "scene.json", std::ios::trunc) << NestedScene(c.levels);
        auto r = Run({"--scene", (dir / "scene.json").string()});
        // Failure messages show only the first 2000 characters, because output about a deeply
        // nested scene could be very long.
        EXPECT_EQ(r.exitCode, c.exit) << c.levels << "\n" << r.output.substr(0, 2000);
        if (c.exit == 0) continue;
        EXPECT_EQ(Lines(r.output), 1u) << r.output.substr(0, 2000);
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output.substr(0, 2000);
    }
}
