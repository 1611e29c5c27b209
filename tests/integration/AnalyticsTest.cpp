// Analytics end to end: `vantra run` with scripts calling CurTapDBMgr, against `vantra collector` on
// loopback. The property cases and the pause and resume notices arrive as lines; app id "0" sends nothing;
// events made while the collector was down are kept at quit and arrive after both start again.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "engine/FileRead.h"
#include "integration/ServerProcess.h"
#include "integration/Subprocess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using TestSupport::RunVantra;
using TestSupport::ServerProcess;
using TestSupport::SourcePath;

namespace {

// Runs the real programs as child processes and judges them by their output and by the files they
// leave. StartCollector launches the collector and learns its port, Run writes that address into a
// settings file and waits for the scripts to finish, and Lines parses what the collector wrote.
// Runs within one test share the data folder dir/P, which is how events kept by one run reach the
// next. To prove that nothing was sent, stop the collector before reading its file.
class AnalyticsRun : public TestSupport::TempDirTest {
protected:
    void SetUp() override {
        // Paused and resumed once while the scripts run.
        std::ofstream(dir / "events.txt") << "1.0 @pause true\n1.2 @pause false\n";
    }

    // A collector on `port` (0: a free one) writing its lines to dir/events.jsonl; its URL.
    std::string StartCollector(int port = 0) {
        collector = std::make_unique<ServerProcess>(std::vector<std::string>{
            "collector", "--port", std::to_string(port), "--out", (dir / "events.jsonl").string()});
        // With port 0 the number is not known in advance, so it is taken from the line the
        // collector prints.
        collectorPort = collector->PortFrom("collecting on http://127.0.0.1:");
        return "http://127.0.0.1:" + std::to_string(collectorPort) + "/";
    }
    // Asks the collector to end by itself and expects exit code 0 within 10 s. Waiting for the
    // exit means its output file is final afterwards, and releasing the object lets a test start
    // another collector.
    void StopCollector() {
        collector->Signal(SIGTERM);
        EXPECT_EQ(collector->WaitForExit(10s), 0);
        collector.reset();
    }
    TestSupport::ProcessResult Run(const std::string& appId, const std::string& host) {
        // Written anew for each run. The stream is a temporary that closes with this statement, so
        // the settings are on disk before the child starts.
        std::ofstream(dir / "settings.ini")
            << "[credentials]\ntapDBAppId = " << appId << "\n[analytics]\nhost = " << host << "\n";
        return RunVantra({"run", "--editor", "--scripts", SourcePath("tests/integration/scripts/analytics"),
                          "--settings", (dir / "settings.ini").string(), "--data", (dir / "P").string(),
                          "--content-url", "http://127.0.0.1:9/", "--native", (dir / "events.txt").string(),
                          "--fps", "60", "--seconds", "3"});
    }
    // Reads the file from the beginning on each call. A file that does not exist gives no lines.
    std::vector<Json> Lines() const {
        std::vector<Json> lines;
        std::ifstream in(dir / "events.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
        return lines;
    }
    // Waits (bounded) for `count` lines.
    std::vector<Json> WaitForLines(size_t count) const {
        // Returns after 10 s with whatever has arrived, so callers assert the exact size before
        // they index. That assertion also catches surplus lines.
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (Lines().size() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        return Lines();
    }
    // Keeps the order of arrival and copies the matching lines.
    static std::vector<Json> OfType(const std::vector<Json>& lines, const std::string& type) {
        std::vector<Json> out;
        for (const Json& l : lines)
            if (l["type"] == type) out.push_back(l);
        return out;
    }

    std::unique_ptr<ServerProcess> collector;
    int collectorPort = 0;
};

}  // namespace

TEST_F(AnalyticsRun, ThePropertyCasesAndThePauseAndResumeNoticesReachTheCollector) {
    std::string url = StartCollector();
    // Everything after this depends on a real port in the URL.
    ASSERT_NE(collectorPort, 0);
    auto r = Run("itest-app", url);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("duplicate names: false"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("given twice"), std::string::npos) << r.output;
    // The line breaks on both sides make this match a whole line, not digits inside a longer one.
    EXPECT_NE(r.output.find("\n11111111\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n22222222\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nstr:a_vale:1\n"), std::string::npos) << r.output;

    // start, user, level, server, stop, resume and seven custom events.
    auto lines = WaitForLines(13);
    ASSERT_EQ(lines.size(), 13u) << r.output;
    // The id is not known beforehand: the first line supplies it, the other lines must repeat it,
    // and the file in the data folder must hold the same id followed by a line break.
    std::string deviceId = lines[0]["deviceId"];
    for (const Json& l : lines) {
        EXPECT_EQ(l["appId"], "itest-app");
        EXPECT_EQ(l["channel"], "ensaro_3");
        EXPECT_EQ(l["version"], "1.0.1");
        EXPECT_EQ(l["deviceId"], deviceId);
    }
    EXPECT_EQ(Engine::ReadWholeFile((dir / "P" / "Analytics" / "deviceId").string()).value_or(""),
              deviceId + "\n");
    ASSERT_EQ(OfType(lines, "start").size(), 1u);  // Main's start-up; the scripts did not start it again
    EXPECT_EQ(OfType(lines, "stop").size(), 1u);
    EXPECT_EQ(OfType(lines, "resume").size(), 1u);
    auto user = OfType(lines, "user");
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0]["userId"], "user-7");
    EXPECT_EQ(user[0]["userSex"], 2);
    EXPECT_EQ(OfType(lines, "level")[0]["level"], 12);
    EXPECT_EQ(OfType(lines, "server")[0]["server"], "server-3");

    // Keyed by name, so a size of 7 also proves that the seven events have different names.
    std::map<std::string, Json> custom;
    for (const Json& l : OfType(lines, "custom")) custom[l["name"]] = l;
    ASSERT_EQ(custom.size(), 7u);
    // An event without properties lacks the key altogether, while `nostr` and `novalue` below
    // carry an empty object. The two forms must stay distinct.
    EXPECT_FALSE(custom["plain"].contains("properties"));
    // A braced list of pairs that begin with a string becomes a JSON object, not an array.
    EXPECT_EQ(custom["abc"]["properties"], (Json{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(custom["ab"]["properties"], (Json{{"a", "1"}, {"b", "2"}}));
    // The pair with an empty key and an empty value is kept, not dropped.
    EXPECT_EQ(custom["gap"]["properties"], (Json{{"a", "1"}, {"", ""}, {"b", "2"}}));
    EXPECT_EQ(custom["nostr"]["properties"], Json::object());
    EXPECT_EQ(custom["novalue"]["properties"], Json::object());
    EXPECT_EQ(custom["other"]["properties"], (Json{{"k", "v"}}));
    // After full delivery no file of unsent events may remain.
    EXPECT_FALSE(fs::exists(dir / "P" / "Analytics" / "unsent.jsonl"));
    StopCollector();
}

TEST_F(AnalyticsRun, AppIdZeroSendsNothingEvenForPauseAndResume) {
    std::string url = StartCollector();
    auto r = Run("0", url);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Proves that the scripts really made their calls, so the silence checked below is not that of
    // a run that did nothing.
    EXPECT_NE(r.output.find("analytics calls made"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n11111111\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("str:"), std::string::npos) << r.output;
    StopCollector();  // anything sent has been written by now
    EXPECT_TRUE(Lines().empty());
    // With this app id not even the folder for the device id is created.
    EXPECT_FALSE(fs::exists(dir / "P" / "Analytics"));
}

TEST_F(AnalyticsRun, EventsFromWhileTheCollectorWasDownArriveAfterARestart) {
    // Started and stopped only to obtain a port on which no collector is listening any more. The
    // URL stays valid for the restart below.
    std::string url = StartCollector();
    int port = collectorPort;
    StopCollector();

    auto first = Run("itest-app", url);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("failed"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("13 events not sent yet, kept for the next start"), std::string::npos)
        << first.output;
    // A set of ids, so its size of 13 shows that the kept events are also distinct. Each line of
    // the file wraps the event in an outer object, hence the step through "event".
    std::set<std::string> kept;
    {
        std::ifstream in(dir / "P" / "Analytics" / "unsent.jsonl");
        for (std::string line; std::getline(in, line);)
            kept.insert(Json::parse(line)["event"]["id"].get<std::string>());
    }
    ASSERT_EQ(kept.size(), 13u);

    // The same port as before, because both runs are given the same URL.
    StartCollector(port);
    ASSERT_EQ(collectorPort, port);
    auto second = Run("itest-app", url);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // 13 events kept from the first run and 13 made by the second give 26.
    auto lines = WaitForLines(26);
    ASSERT_EQ(lines.size(), 26u) << second.output;  // the first run's events and the second's, each once
    std::set<std::string> arrived;
    for (const Json& l : lines) arrived.insert(l["id"].get<std::string>());
    // The line count alone would accept one event sent twice and another lost; 26 different ids
    // rule that out.
    EXPECT_EQ(arrived.size(), 26u);
    // Names the id of any event that was kept but did not arrive.
    for (const std::string& id : kept) EXPECT_TRUE(arrived.count(id)) << id;
    EXPECT_FALSE(fs::exists(dir / "P" / "Analytics" / "unsent.jsonl"));
    StopCollector();
}

// The argument lists cover a port above the 16-bit limit of 65535, a negative one, a missing port
// option, and a valid port with an output file in a folder that does not exist.
TEST(CollectorProcess, ABadPortOrAnUnopenableOutputIsOneLineAndExitCode2) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"collector", "--port", "70000"},
             {"collector", "--port", "-1"},
             {"collector"},
             {"collector", "--port", "0", "--out", "/nonexistent-folder/events.jsonl"}}) {
        auto r = RunVantra(args, 20);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        // The first line break must be the last character, which excludes a second line.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;  // one line
        // The collector must give up before it announces that it is collecting.
        EXPECT_EQ(r.output.find("collecting on"), std::string::npos) << r.output;
    }
}
