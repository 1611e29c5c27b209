// Hot-update runs end to end: source trees packed with `vantra pack`, published with `vantra publish` into
// the folder a real nginx serves, and `vantra run` started (and killed) as a device would start it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "integration/Subprocess.h"
#include "support/NginxServer.h"

namespace HotUpdateTest {

namespace fs = std::filesystem;

// A source tree: scripts by path below scripts/ (Init.lua among them), resource bundles by folder name
// with their files, and the update screen's art texts.
struct Source {
    std::map<std::string, std::string> scripts;
    std::map<std::string, std::map<std::string, std::string>> resources;
    std::string background = "1|null";
    std::string tips = "tip one\ntip two";
};

// An Init.lua that prints "scripts <version>" and ends the run.
std::string InitScript(const std::string& version);
// `count` scripts "mod/m<i>.lua" of about `bytes` bytes each, whose text carries `version`.
void AddModules(Source& source, int count, size_t bytes, const std::string& version);

using RunResult = TestSupport::ProcessResult;

// Runs `vantra` with `args` and `env` added to the environment; with `killAfter`, sends SIGKILL that long
// after the start (if it still runs). Bounded by `timeoutSeconds`.
RunResult RunVantraWith(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                        std::optional<std::chrono::microseconds> killAfter = std::nullopt,
                        int timeoutSeconds = 60);

using TestSupport::Count;
std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& bytes);

// Folders of one test: the published server base under nginx, S packed from a first source, P.
class Content : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Packs `source` into `out` (S, or a tree to publish).
    void Pack(const Source& source, const fs::path& out);
    // Publishes a packed tree as the server's content, with discovery turning hot update on or off.
    void Publish(const fs::path& tree, bool hotUpdateOn = true);
    // The device's start: `vantra run` against nginx with P and S, unthrottled, until the scripts quit.
    RunResult Start(const std::vector<std::string>& env = {},
                    std::optional<std::chrono::microseconds> killAfter = std::nullopt,
                    const std::vector<std::string>& extra = {});
    // The hot-update root R on disk (what nginx serves below /android_vosk/android_vosk).
    fs::path R() const { return base / "android_vosk" / "android_vosk"; }
    // The server path of a file below R, as nginx logs it.
    static std::string ServerPath(const std::string& belowR) {
        return "/android_vosk/android_vosk/" + belowR;
    }
    std::string Settings() const { return TestSupport::SourcePath("config/default.ini"); }
    // Starts nginx over `base`; extra location blocks go into its server block.
    void Serve(const std::string& locations = "");

    fs::path dir, base, S, P;
    std::unique_ptr<TestSupport::NginxServer> nginx;
};

}  // namespace HotUpdateTest
