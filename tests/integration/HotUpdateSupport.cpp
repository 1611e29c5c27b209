// Packing, publishing and device starts for the hot-update integration tests.
#include "integration/HotUpdateSupport.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace HotUpdateTest {

// Builds small source trees, turns them into served content with the `vantra` executable's own
// pack and publish commands, and starts the executable as a device. Each test gets one temporary
// folder that holds the sources, the packed trees, the server's base and the device's S and P, and
// TearDown removes it whole. Serve creates the nginx object that Start takes its URL from, so it
// has to run first; Publish writes to `base` on disk and works before or after it.
std::string InitScript(const std::string& version) {
    return "function Start()\n    print(\"scripts " + version + "\")\n    Engine.Application.Quit(0)\nend\n";
}

void AddModules(Source& source, int count, size_t bytes, const std::string& version) {
    for (int i = 0; i < count; ++i) {
        // Whole lines are added until the text reaches `bytes`, so a script ends slightly above
        // that size. The values start at i * 7919, 0 for module 0 and 7919 for module 1, so
        // neighbours share none while a module has fewer than 7919 lines.
        std::string text = "-- " + version + " module " + std::to_string(i) + "\nreturn {\n";
        // Lines that differ from module to module, so no two bundles are alike.
        for (int line = 0; text.size() < bytes; ++line)
            text +=
                "  v" + std::to_string(line) + " = \"" + version + std::to_string(i * 7919 + line) + "\",\n";
        source.scripts["mod/m" + std::to_string(i) + ".lua"] = text + "}\n";
    }
}

RunResult RunVantraWith(const std::vector<std::string>& args, const std::vector<std::string>& env,
                        std::optional<std::chrono::microseconds> killAfter, int timeoutSeconds) {
    TestSupport::RunOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.env = env;
    options.killAfter = killAfter;
    return TestSupport::RunVantraProcess(args, options);
}

// A file that cannot be opened reads as "", just like an empty one, so existence has to be checked
// separately where it matters.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // another process is started to read them.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void Content::SetUp() {
    // mkdtemp replaces the X characters in place, so it needs this writable string, which
    // afterwards holds the path of the new folder.
    std::string pattern = (fs::temp_directory_path() / "vantra-hotupdate-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    base = dir / "base";
    S = dir / "S";
    P = dir / "P";
    fs::create_directories(base);
}

void Content::TearDown() {
    // The server object goes before the folder it serves. For a test that never called Serve the
    // pointer is null and reset does nothing.
    nginx.reset();
    fs::remove_all(dir);
}

void Content::Serve(const std::string& locations) {
    nginx = std::make_unique<TestSupport::NginxServer>(base.string(), locations);
    ASSERT_TRUE(nginx->ok()) << "nginx did not start: " << nginx->ErrorLog();
}

void Content::Pack(const Source& source, const fs::path& out) {
    // Every call packs from a new folder, src1, src2 and so on, so files of an earlier source
    // cannot slip into a later tree.
    static int trees = 0;
    fs::path src = dir / ("src" + std::to_string(++trees));
    for (const auto& [name, text] : source.scripts) WriteFile(src / "scripts" / name, text);
    for (const auto& [bundle, files] : source.resources)
        for (const auto& [name, bytes] : files) WriteFile(src / "resources" / bundle / name, bytes);
    WriteFile(src / "hotfix/hotfixBG.txt", source.background);
    WriteFile(src / "hotfix/TipsLabel.txt", source.tips);
    auto r = TestSupport::RunVantra({"pack", src.string(), out.string(), "--settings", Settings()});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

void Content::Publish(const fs::path& tree, bool hotUpdateOn) {
    // The last field of the discovery text is the hot-update switch, 1 for on and 0 for off; the
    // rest is the same either way.
    auto r = TestSupport::RunVantra({"publish", tree.string(), base.string(), "--settings", Settings(),
                                     "--discovery", hotUpdateOn ? "1;127.0.0.1:1;1" : "1;127.0.0.1:1;0"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
}

RunResult Content::Start(const std::vector<std::string>& env,
                         std::optional<std::chrono::microseconds> killAfter,
                         const std::vector<std::string>& extra) {
    std::vector<std::string> args = {
        "run",        "--content-url", nginx->Url("/"), "--data", P.string(), "--streaming", S.string(),
        "--settings", Settings(),      "--fps",         "0",      "--frames", "600"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunVantraWith(args, env, killAfter);
}

}  // namespace HotUpdateTest
