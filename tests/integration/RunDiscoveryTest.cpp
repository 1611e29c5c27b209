// `vantra run` end to end: settings, server discovery against a content server on loopback, the log file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/FileRead.h"
#include "integration/Subprocess.h"
#include "support/BoundsHttpServer.h"
#include "support/LoopbackHttpServer.h"

namespace fs = std::filesystem;
using TestSupport::RunVantra;
using TestSupport::SourcePath;

namespace {

// Starts the executable against small HTTP servers on loopback and checks its exit code, its
// output and the log file it leaves below the data folder. A server hands out one discovery
// document; Run passes its URL together with a data folder that belongs to the running test, and
// limits the run to 30 unthrottled frames. The tests separate two kinds of trouble: a failed
// discovery is logged and the run still ends with 0, while unusable arguments or input files end
// it with 2 and a single line of output.
struct ContentServer : TestSupport::LoopbackHttpServer {
    // The status is 200 whatever the body, so the "Error 404" test shows that the text of the
    // document is judged and not just the HTTP status.
    explicit ContentServer(std::string body)
        : LoopbackHttpServer("/ServerPath/ensaro_3.txt", 200, std::move(body)) {}
};

class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep apart tests that run at the same time in
        // separate processes.
        data = fs::temp_directory_path() / ("vantra-run-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The folder is not created
        // again here, so tests that write input files into it create it themselves.
        fs::remove_all(data);
    }
    void TearDown() override { fs::remove_all(data); }
    TestSupport::ProcessResult Run(const std::string& url, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"run",
                                         "--content-url",
                                         url,
                                         "--data",
                                         data.string(),
                                         "--frames",
                                         "30",
                                         "--fps",
                                         "0",
                                         "--streaming",
                                         (data / "streaming").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunVantra(args);
    }
    std::vector<fs::path> LogFiles() const {
        // Without a Log folder the result is empty; directory_iterator would throw on the missing
        // path.
        std::vector<fs::path> files;
        if (fs::exists(data / "Log"))
            for (auto& e : fs::directory_iterator(data / "Log")) files.push_back(e.path());
        return files;
    }
    fs::path data;
};

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

TEST_F(RunTest, DiscoveryFindsTheGameServerAndTheLogFileStartsWithTheStartLine) {
    ContentServer server("2;127.0.0.1;0");
    auto r = Run(server.url());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // The expected text joins the URL and the path directly, so server.url() has to end with a
    // slash.
    EXPECT_NE(
        r.output.find("InitServer()  获取CDN 请求服务器 ......" + server.url() + "ServerPath/ensaro_3.txt"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("初始化服务器完成.......127.0.0.1"), std::string::npos) << r.output;
    auto logs = LogFiles();
    // One run writes exactly one log file. The assertion also guards the logs[0] accesses below.
    ASSERT_EQ(logs.size(), 1u);
    // rfind with position 0 can match at the very start alone, so this tests for a prefix.
    EXPECT_EQ(logs[0].filename().string().rfind("debug_log[", 0), 0u);
    EXPECT_EQ(FirstLine(logs[0]),
              "===================================start game=============================");
    std::string content = Engine::ReadWholeFile(logs[0].string()).value_or("");
    // The discovery result was found in the output above; here the same line must have reached the
    // file as well.
    EXPECT_NE(content.find("初始化服务器完成.......127.0.0.1"), std::string::npos);
}

TEST_F(RunTest, AnErrorDocumentIsAFailedDiscovery) {
    ContentServer server("Error 404");
    auto r = Run(server.url());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("初始化服务器失败......."), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("初始化服务器完成"), std::string::npos) << r.output;
}

TEST_F(RunTest, NothingListeningStillStartsAndEndsCleanly) {
    // The inner block takes a port that was free and closes its server again, so the run meets a
    // real port with no listener behind it.
    int port;
    {
        ContentServer closed("");
        port = closed.port;
    }
    auto r = Run("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("初始化服务器失败......."), std::string::npos) << r.output;
}

TEST_F(RunTest, UnusableInputIsAOneLineErrorWithExitCodeTwo) {
    fs::create_directories(data);
    std::ofstream(data / "bad.json") << "{ not json";
    std::ofstream(data / "bad.ini") << "[build]\nchannel = nowhere\n";
    std::ofstream(data / "bad.events") << "soon SDKControl Hello\n";
    // The files cover both a missing path and content that does not parse: broken JSON, an unknown
    // channel, and an event line whose time is the word "soon".
    const std::vector<std::vector<std::string>> cases = {
        {"run", "--no-such-flag"},
        {"run", "--frames", "-3"},
        {"run", "--settings", (data / "missing.ini").string()},
        {"run", "--settings", (data / "bad.ini").string()},
        {"run", "--scene", (data / "bad.json").string()},
        {"run", "--scene", (data / "missing.json").string()},
        {"run", "--native", (data / "bad.events").string()},
        {"run", "--platform", "Amiga"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> full = args;
        // These come after the case's own arguments, so "--frames -3" must be refused although a
        // valid "--frames 1" follows it. If a case were wrongly accepted, the run would still end
        // after one frame.
        full.insert(full.end(), {"--data", data.string(), "--frames", "1", "--fps", "0"});
        auto r = RunVantra(full);
        EXPECT_EQ(r.exitCode, 2) << args[1] << ": " << r.output;
        // Trailing newlines are dropped first, so any newline left means a second line of output.
        // The check for a non-empty text then rules out a silent failure.
        std::string out = r.output;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        EXPECT_EQ(out.find('\n'), std::string::npos) << args[1] << ": " << r.output;
        EXPECT_FALSE(out.empty());
    }
}

TEST_F(RunTest, TheDiscoveryTimeoutMustBeAFiniteNumberAboveZero) {
    fs::create_directories(data);
    // Rewrites the same file for each value. The stream is closed before the path is returned, so
    // the run reads the complete text.
    auto settings = [&](const std::string& value) {
        fs::path path = data / "timeout.ini";
        std::ofstream(path) << "[content]\ndiscoveryTimeoutSeconds = " << value << "\n";
        return path.string();
    };
    // 0 and -1 are numbers outside the range, nan and inf are not finite, and abc and the empty
    // value are not numbers; each must give the same message.
    for (const char* value : {"0", "-1", "nan", "inf", "abc", ""}) {
        SCOPED_TRACE(std::string("\"") + value + "\"");
        auto r = RunVantra(
            {"run", "--settings", settings(value), "--data", data.string(), "--frames", "1", "--fps", "0"});
        EXPECT_EQ(r.exitCode, 2) << r.output;
        std::string out = r.output;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        EXPECT_EQ(out.find('\n'), std::string::npos) << r.output;
        EXPECT_NE(out.find("discoveryTimeoutSeconds must be a finite number of seconds above 0"),
                  std::string::npos)
            << r.output;
    }
    // The counterpart to the refused values: a fraction of a second is accepted, and discovery
    // against a server that answers still completes.
    ContentServer server("2;127.0.0.1;0");
    auto r = Run(server.url(), {"--settings", settings("0.5")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("初始化服务器完成.......127.0.0.1"), std::string::npos) << r.output;
}

TEST_F(RunTest, ADrippedDiscoveryAnswerDoesNotHoldTheStart) {
    TestSupport::BoundsHttpServer server;  // a valid document, one byte every 200 ms, 10 s in all
    fs::create_directories(data);
    // A byte arrives every 200 ms, so no single wait comes near one second. The limit has to cover
    // the whole answer, which has delivered only about five bytes by then.
    std::ofstream(data / "timeout.ini") << "[content]\ndiscoveryTimeoutSeconds = 1\n";
    auto start = std::chrono::steady_clock::now();
    auto r = Run(server.Url("/drip/"), {"--settings", (data / "timeout.ini").string()});
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("初始化服务器失败......."), std::string::npos) << r.output;
    EXPECT_LT(took, std::chrono::seconds(8)) << r.output;  // a hang guard: the answer alone would take 10 s
}
