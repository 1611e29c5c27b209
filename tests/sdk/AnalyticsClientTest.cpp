// The analytics client against collection servers on loopback: nothing before onStart, batches naming the
// start values and the kept device id, the custom-event host, back-off and a new host tried at once, the
// bound on waiting events, refusals, and unsent events saved at onStop and quit and sent after a new start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

#include "engine/AtomicFile.h"
#include "engine/FileRead.h"
#include "lua/LuaTestSupport.h"
#include "sdk/AnalyticsClient.h"
#include "support/ClosedPort.h"
#include "support/EndedProcess.h"
#include "support/LoopbackHttpServer.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;
using Sdk::AnalyticsClient;
using Sdk::AnalyticsOptions;

namespace {

// A received batch with its time of arrival on the steady clock, which the back-off test subtracts
// to get the waits between attempts.
struct Batch {
    Clock::time_point at;
    Json body;
};

// A collection endpoint on loopback: keeps every batch it is sent; `answer` picks the status of each
// (by the number of batches before it and the batch), 200 unless told.
class CollectServer {
public:
    using Answer = std::function<int(size_t index, const Json& batch)>;
    explicit CollectServer(Answer answer = nullptr) : _answer(std::move(answer)) {
        // The pattern takes a post to any path. The handler records the batch first and answers
        // afterwards, so a batch that WaitForBatches reports may still be waiting for its answer;
        // tests that need the answer to have arrived also watch client.waiting().
        _server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            // Parsing without exceptions: a body that is not JSON becomes a discarded value and is
            // still counted as a batch.
            Json body = Json::parse(req.body, nullptr, false);
            size_t index;
            {
                // The lock covers the numbering and the recording alone. The answer is worked out
                // after it is released, so an answer that blocks, as in the quit test, does not
                // stop the test from reading the batches.
                std::lock_guard lock(_mutex);
                index = _batches.size();
                _batches.push_back({Clock::now(), body});
            }
            _changed.notify_all();
            res.status = _answer ? _answer(index, body) : 200;
            res.set_content("{}", "application/json");
        });
        _server.set_keep_alive_max_count(1);  // no idle connection keeps stop() waiting
        // Serving starts after the handler and the settings are in place, so no request can meet a
        // half-prepared server.
        _serving.emplace(_server);
    }
    std::string url() const { return _serving->Url("/collect"); }
    std::vector<Batch> batches() {
        // Returns a copy made under the lock, since the handler may append from a server thread at
        // the same moment.
        std::lock_guard lock(_mutex);
        return _batches;
    }
    // Waits (bounded) until `count` batches came.
    bool WaitForBatches(size_t count, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(_mutex);
        // The condition is tested before waiting, so batches that came before the call count too.
        return _changed.wait_for(lock, limit, [&] { return _batches.size() >= count; });
    }
    // Every event of the batches answered 200, in arrival order.
    std::vector<Json> Delivered() {
        std::lock_guard lock(_mutex);
        std::vector<Json> events;
        for (size_t i = 0; i < _batches.size(); ++i) {
            // The status is not stored; the answer function is asked again with the same index and
            // body. It must therefore give the same result for the same arguments. It also runs
            // under the lock here, so this method does not suit an answer that blocks.
            if (_answer && _answer(i, _batches[i].body) != 200) continue;
            for (const Json& e : _batches[i].body["events"]) events.push_back(e);
        }
        return events;
    }
    bool WaitForEvents(size_t count, std::chrono::milliseconds limit = 10s) {
        // Polls without holding the lock, because Delivered takes it itself. The last count is
        // made after the loop, so an event that arrives during the final sleep still counts.
        auto deadline = Clock::now() + limit;
        while (Delivered().size() < count && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
        return Delivered().size() >= count;
    }

private:
    // Called on the server's threads and, through Delivered, on the test's own, so a function with
    // state has to allow for both.
    Answer _answer;
    httplib::Server _server;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<Batch> _batches;
    // Last, so it stops first: a handler still running records into the members above.
    std::optional<TestSupport::LoopbackServing> _serving;
};

// A port on which nothing listens: bound without listening, then released.
std::string ClosedUrl() {
    return "http://127.0.0.1:" + std::to_string(TestSupport::ClosedPort()) + "/";
}

template <class Predicate>
bool Eventually(Predicate done, std::chrono::milliseconds limit = 10s) {
    auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    // Asks once more after the deadline, so a condition met during the last sleep is not reported
    // as a failure.
    return done();
}

std::vector<std::string> Field(const std::vector<Json>& events, const char* key) {
    std::vector<std::string> values;
    // A missing key yields "-" instead of being skipped, so the result keeps one entry per event
    // and a comparison also reveals events of the wrong kind.
    for (const Json& e : events) values.push_back(e.contains(key) ? e[key].get<std::string>() : "-");
    return values;
}

class AnalyticsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time apart. What an earlier run
        // left under the same name is removed first, as saved events or a device id would change
        // the outcome.
        folder =
            fs::temp_directory_path() / ("vantra-analytics-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    AnalyticsOptions Options(const std::string& host) const {
        // Delays, bounds and waits keep the client's defaults; a test that needs others changes
        // them before it constructs the client.
        AnalyticsOptions o;
        o.folder = folder.string();
        o.defaultHost = host;
        return o;
    }
    std::vector<std::string> SavedLines() const {
        // A missing file reads as no lines, so a test can ask before anything was saved.
        std::string text = Engine::ReadWholeFile((folder / "unsent.jsonl").string()).value_or("");
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    LuaTest::LogCapture log;
    fs::path folder;
};

}  // namespace

TEST_F(AnalyticsClientTest, NothingIsSentBeforeOnStartAndABatchNamesTheStartValuesAndTheKeptDeviceId) {
    CollectServer server;
    std::string deviceId;
    {
        AnalyticsClient client(Options(server.url()));
        // Calls made before the start are dropped, not queued: the first batch below holds just
        // the start and the level set after it, and the stop writes no file.
        client.setUser("early", 1, 0, 20, "x");
        client.setLevel(1);
        client.onEvent("early", Sdk::EventProperties{});
        client.onResume();
        client.onStop();
        std::this_thread::sleep_for(600ms);  // more than a batch's delay
        EXPECT_TRUE(server.batches().empty());
        EXPECT_FALSE(fs::exists(folder / "unsent.jsonl"));

        client.onStart("app-1", "ensaro_3", "1.0.1", true);
        client.setLevel(7);
        ASSERT_TRUE(server.WaitForBatches(1));
        Json batch = server.batches()[0].body;
        EXPECT_EQ(batch["appId"], "app-1");
        EXPECT_EQ(batch["channel"], "ensaro_3");
        EXPECT_EQ(batch["version"], "1.0.1");
        deviceId = batch["deviceId"];
        EXPECT_TRUE(Sdk::IsDeviceId(deviceId)) << deviceId;
        EXPECT_EQ(Engine::ReadWholeFile((folder / "deviceId").string()).value_or(""), deviceId + "\n");
        ASSERT_EQ(batch["events"].size(), 2u);  // both calls of one moment in one batch
        EXPECT_EQ(batch["events"][0]["type"], "start");
        EXPECT_EQ(batch["events"][0]["requestPermission"], true);
        EXPECT_EQ(batch["events"][1]["type"], "level");
        EXPECT_EQ(batch["events"][1]["level"], 7);
        EXPECT_EQ(batch["events"][1]["id"].get<std::string>().size(), 16u);
        EXPECT_NE(batch["events"][0]["id"], batch["events"][1]["id"]);
        // The scope ends the first client before the next one opens the same folder, as a real
        // second run would.
        client.onQuit();
    }
    // A later run keeps the device id; a damaged id file is replaced by a new one.
    {
        AnalyticsClient client(Options(server.url()));
        client.onStart("app-1", "ensaro_3", "1.0.1", true);
        // The server outlives the clients and keeps counting, so the second client's batch is
        // number 2, at index 1.
        ASSERT_TRUE(server.WaitForBatches(2));
        EXPECT_EQ(server.batches()[1].body["deviceId"], deviceId);
        client.onQuit();
    }
    // Replaces the stored id by text that is no device id. The client must notice this and make a
    // new id instead of sending the damaged one.
    Engine::WriteFileAtomically(folder / "deviceId", "not an id\n");
    AnalyticsClient client(Options(server.url()));
    client.onStart("app-1", "ensaro_3", "1.0.1", true);
    ASSERT_TRUE(server.WaitForBatches(3));
    std::string fresh = server.batches()[2].body["deviceId"];
    EXPECT_TRUE(Sdk::IsDeviceId(fresh));
    EXPECT_NE(fresh, deviceId);
}

TEST_F(AnalyticsClientTest, ABatchLeavesSoonAfterItsFirstEventAndEveryCallIsAnEvent) {
    CollectServer server;
    AnalyticsClient client(Options(server.url()));
    client.onStart("a", "c", "v", false);
    // 600 ms apart: had the first batch waited a second for more events, it would hold both.
    std::this_thread::sleep_for(600ms);
    client.setUser("u-1", 1, 2, 30, "Player One");
    client.setServer("s-9");
    client.onResume();
    client.onStop();
    ASSERT_TRUE(server.WaitForEvents(5));
    auto batches = server.batches();
    // How the four later events are spread over batches depends on timing, so just the first batch
    // has a fixed size. Their order across batches is fixed all the same.
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches[0].body["events"].size(), 1u);
    auto events = server.Delivered();
    EXPECT_EQ(Field(events, "type"), (std::vector<std::string>{"start", "user", "server", "resume", "stop"}));
    EXPECT_EQ(events[0]["requestPermission"], false);
    EXPECT_EQ(events[1]["userId"], "u-1");
    EXPECT_EQ(events[1]["userType"], 1);
    EXPECT_EQ(events[1]["userSex"], 2);
    EXPECT_EQ(events[1]["userAge"], 30);
    EXPECT_EQ(events[1]["userName"], "Player One");
    EXPECT_EQ(events[2]["server"], "s-9");
    for (const Json& e : events) EXPECT_TRUE(e["time"].is_number_integer());
}

TEST_F(AnalyticsClientTest, CustomEventsGoToTheCustomEventHostAndTheRestToTheHost) {
    CollectServer host;
    CollectServer custom;
    // The default host is a closed port, so events can arrive only if the hosts set before the
    // start are really kept.
    AnalyticsClient client(Options(ClosedUrl()));
    client.setHost(host.url());  // before the start: kept
    client.setCustomEventHost(custom.url());
    client.onStart("a", "c", "v", true);
    client.onEvent("buy", Sdk::EventProperties{{"item", "sword"}, {"price", "12"}});
    client.onEvent("bare", std::nullopt);
    // Follows two custom events, yet goes to the ordinary host: the kind of event decides the
    // destination, not the order of the calls.
    client.setLevel(2);
    ASSERT_TRUE(custom.WaitForEvents(2));
    ASSERT_TRUE(host.WaitForEvents(2));
    auto customEvents = custom.Delivered();
    EXPECT_EQ(Field(customEvents, "name"), (std::vector<std::string>{"buy", "bare"}));
    EXPECT_EQ(customEvents[0]["type"], "custom");
    EXPECT_EQ(customEvents[0]["properties"], (Json{{"item", "sword"}, {"price", "12"}}));
    EXPECT_FALSE(customEvents[1].contains("properties"));  // none at all, not an empty table
    EXPECT_EQ(Field(host.Delivered(), "type"), (std::vector<std::string>{"start", "level"}));
    // Without a custom-event host, custom events go to the host.
    client.setCustomEventHost("");
    client.onEvent("later", Sdk::EventProperties{});
    ASSERT_TRUE(host.WaitForEvents(3));
    EXPECT_EQ(host.Delivered()[2]["name"], "later");
    // Empty properties are sent as an empty object, while absent ones leave the field out, as with
    // "bare" above.
    EXPECT_EQ(host.Delivered()[2]["properties"], Json::object());
    EXPECT_EQ(custom.Delivered().size(), 2u);
}

TEST_F(AnalyticsClientTest, AHostThatIsNotAWebUrlIsRefusedAndChangesNothing) {
    CollectServer server;
    AnalyticsClient client(Options(server.url()));
    // One address without a scheme and two with a scheme that is not accepted. Both setters get
    // them, because either could replace a working host.
    for (const char* bad : {"127.0.0.1:9", "file:///x", "ftp://127.0.0.1/"}) {
        client.setHost(bad);
        client.setCustomEventHost(bad);
    }
    EXPECT_TRUE(log.Contains("must be an http:// or https:// URL"));
    client.onStart("a", "c", "v", true);
    client.onEvent("e", std::nullopt);
    // Both events reach the default host. The custom event shows that the refused custom-event
    // host was not stored, or it would have gone there.
    EXPECT_TRUE(server.WaitForEvents(2));
}

TEST_F(AnalyticsClientTest, FailedBatchesAreRetriedWithBackOffUpToItsLongestWait) {
    // The first five batches, index 0 to 4, fail with a status that calls for a retry; the sixth
    // is accepted. That gives five gaps to measure.
    CollectServer server([](size_t index, const Json&) { return index < 5 ? 503 : 200; });
    AnalyticsOptions options = Options(server.url());
    options.minRetry = 100ms;
    options.maxRetry = 150ms;
    AnalyticsClient client(options);
    client.onStart("a", "c", "v", true);
    ASSERT_TRUE(server.WaitForBatches(6));
    auto batches = server.batches();
    std::vector<long> gaps;
    for (size_t i = 1; i < 6; ++i)
        gaps.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(batches[i].at - batches[i - 1].at).count());
    // 100 ms, then doubling, but never past 150 ms (unbounded it would be 200, 400, 800, 1600).
    const long least[] = {95, 145, 145, 145, 145};
    for (size_t i = 0; i < gaps.size(); ++i) EXPECT_GE(gaps[i], least[i]) << "gap " << i;
    // Only the last two gaps can show missing growth limits: without the bound they would be 800
    // and 1600, both over 750, while the earlier 200 and 400 would pass anyway.
    EXPECT_LT(gaps[3], 750) << "the wait did not stop growing";
    EXPECT_LT(gaps[4], 750) << "the wait did not stop growing";
    // The sixth batch is recorded before its answer leaves, so the client needs a moment to learn
    // that the event was taken.
    ASSERT_TRUE(Eventually([&] { return client.waiting() == 0; }));
    EXPECT_EQ(server.Delivered().size(), 1u);
    client.onResume();  // the main thread writes the sender's lines
    EXPECT_TRUE(log.Contains("failed (HTTP/1.1 503 Service Unavailable); next try in 0.15 s"))
        << log.lines.size();
}

TEST_F(AnalyticsClientTest, ANewHostIsTriedAtOnceInsteadOfAfterTheBackOff) {
    CollectServer server;
    AnalyticsOptions options = Options(ClosedUrl());
    options.minRetry = 60s;  // a retry would come long after the test gives up
    AnalyticsClient client(options);
    client.onStart("a", "c", "v", true);
    // Waits until the first attempt has failed, so the client is in its long back-off when the
    // host changes. Without this the new host might simply be the first one tried.
    ASSERT_TRUE(Eventually([&] { return client.failedAttempts() == 1; }));
    client.setHost(server.url());
    // The limit of 5 seconds is far below the 60 of the retry wait, so an event that arrives in
    // time cannot be a normal retry.
    ASSERT_TRUE(server.WaitForEvents(1, 5s));
    EXPECT_EQ(server.Delivered()[0]["type"], "start");
}

TEST_F(AnalyticsClientTest, AtMostTheBoundWaitsTheOldestDroppedAndCounted) {
    CollectServer server;
    AnalyticsOptions options = Options("");  // nowhere to send yet
    options.maxWaiting = 5;
    AnalyticsClient client(options);
    client.onStart("a", "c", "v", true);
    // With the start there are 8 events for 5 places, so 3 go: the start, e1 and e2. The start
    // belongs to another lane than the custom events, which shows that the bound counts both lanes
    // together.
    for (int i = 1; i <= 7; ++i) client.onEvent("e" + std::to_string(i), std::nullopt);
    EXPECT_EQ(client.waiting(), 5u);
    EXPECT_EQ(client.dropped(), 3u);
    EXPECT_TRUE(log.Contains("the oldest was dropped (1 event dropped in all)"));
    // With a host known, the waiting events are sent. They go out in the order they were made,
    // beginning with the oldest that was kept.
    client.setHost(server.url());
    ASSERT_TRUE(server.WaitForEvents(5));
    EXPECT_EQ(Field(server.Delivered(), "name"), (std::vector<std::string>{"e3", "e4", "e5", "e6", "e7"}));
}

TEST_F(AnalyticsClientTest, ABatchTheHostRefusesAsBadIsDroppedAndNotSentAgain) {
    // 400 says that the batch itself is bad, so sending it again would not help, unlike the 503 of
    // the back-off test.
    CollectServer server([](size_t, const Json&) { return 400; });
    AnalyticsOptions options = Options(server.url());
    options.minRetry = 50ms;
    AnalyticsClient client(options);
    client.onStart("a", "c", "v", true);
    ASSERT_TRUE(server.WaitForBatches(1));
    ASSERT_TRUE(Eventually([&] { return client.waiting() == 0; }));
    std::this_thread::sleep_for(500ms);  // ten retry waits
    // Checked before the onResume below, which is an event of its own and would bring another
    // batch.
    EXPECT_EQ(server.batches().size(), 1u);
    EXPECT_EQ(client.dropped(), 1u);
    client.onResume();
    EXPECT_TRUE(log.Contains("refused 1 event"));
}

TEST_F(AnalyticsClientTest, ABatchTooLargeForTheHostIsSplitUntilItFits) {
    // The host takes at most two events at once.
    CollectServer server([](size_t, const Json& batch) { return batch["events"].size() > 2 ? 413 : 200; });
    AnalyticsOptions options = Options(server.url());
    // The delay is long enough for the start and the six levels to gather in one batch of 7, which
    // the host refuses. It then has to be cut into at least four pieces of two or fewer.
    options.batchDelay = 300ms;
    AnalyticsClient client(options);
    client.onStart("a", "c", "v", true);
    for (int i = 1; i <= 6; ++i) client.setLevel(i);
    ASSERT_TRUE(server.WaitForEvents(7));
    auto events = server.Delivered();
    EXPECT_EQ(events.size(), 7u);
    std::set<std::string> ids;
    for (const Json& e : events) ids.insert(e["id"].get<std::string>());
    // Seven distinct ids among seven events mean that none was lost or sent twice by the
    // splitting. A 413 costs no event, so nothing counts as dropped.
    EXPECT_EQ(ids.size(), 7u);  // each once
    EXPECT_EQ(client.dropped(), 0u);
}

TEST_F(AnalyticsClientTest, TextThatIsNotUtf8IsSentWithReplacementCharacters) {
    CollectServer server;
    AnalyticsClient client(Options(server.url()));
    client.onStart("a", "c", "v", true);
    // Three kinds of broken UTF-8: a byte that is not valid anywhere, a lead byte without its
    // follower, and a follower without its lead. Names, keys and values all have to be repaired,
    // or the JSON could not be written.
    client.onEvent("code\xff", Sdk::EventProperties{{"k\xc3", "v\x80"}});
    ASSERT_TRUE(server.WaitForEvents(2));
    Json e;
    for (const Json& d : server.Delivered())
        if (d["type"] == "custom") e = d;  // the lanes arrive in either order
    EXPECT_EQ(e["name"], "code\xef\xbf\xbd");
    EXPECT_EQ(e["properties"]["k\xef\xbf\xbd"], "v\xef\xbf\xbd");
}

TEST_F(AnalyticsClientTest, UnsentEventsAreSavedAtStopAndQuitAndSentOnceAfterTheNextStart) {
    std::vector<std::string> ids;
    {
        AnalyticsClient client(Options(ClosedUrl()));
        client.onStart("app", "ch", "1.0", true);
        client.onEvent("a", Sdk::EventProperties{{"n", "1"}});
        client.onEvent("b", std::nullopt);
        // The stop is an event too and is saved with the rest, giving four lines in order of the
        // calls: start, a, b and stop.
        client.onStop();
        auto lines = SavedLines();
        ASSERT_EQ(lines.size(), 4u);
        for (const auto& line : lines) {
            Json saved = Json::parse(line);
            EXPECT_EQ(saved["appId"], "app");
            ids.push_back(saved["event"]["id"]);
        }
        EXPECT_EQ(Json::parse(lines[1])["lane"], "custom");
        EXPECT_EQ(Json::parse(lines[3])["event"]["type"], "stop");
        client.onResume();
        // The resume is the fifth event. Quitting adds none of its own but saves all five again,
        // so the file ends with 5 lines and not 4 + 5.
        client.onQuit();
        EXPECT_FALSE(client.started());
        EXPECT_TRUE(log.Contains("analytics: 5 events not sent yet, kept for the next start"));
    }
    ASSERT_EQ(SavedLines().size(), 5u);  // the quit saved the resume too
    ids.push_back(Json::parse(SavedLines()[4])["event"]["id"]);
    // No temporary file is left beside it.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    CollectServer server;
    AnalyticsClient client(Options(server.url()));
    client.onStart("app", "ch", "2.0", true);
    // Five saved events and the new start. The new client keeps the lanes of the saved ones,
    // although both lanes lead to the same host here.
    ASSERT_TRUE(server.WaitForEvents(6));
    auto events = server.Delivered();
    std::vector<std::string> got = Field(events, "id");
    ASSERT_EQ(got.size(), 6u);
    // Each once; the lanes go apart, and within each the order is kept.
    std::vector<std::string> hostLane, customLane;
    for (const Json& e : events) (e["type"] == "custom" ? customLane : hostLane).push_back(e["id"]);
    EXPECT_EQ(customLane, (std::vector<std::string>{ids[1], ids[2]}));
    EXPECT_EQ(hostLane.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(hostLane.begin(), hostLane.begin() + 3),
              (std::vector<std::string>{ids[0], ids[3], ids[4]}));
    // The saved events went under the values of their own run, the new start under the new ones.
    std::map<std::string, std::string> versionOf;
    for (const Batch& b : server.batches())
        for (const Json& e : b.body["events"]) versionOf[e["id"]] = b.body["version"];
    for (const std::string& id : ids) EXPECT_EQ(versionOf[id], "1.0");
    EXPECT_EQ(versionOf[hostLane[3]], "2.0");
    // The file goes away once its events are delivered; had it stayed, a third run would send them
    // again.
    ASSERT_TRUE(Eventually([&] { return !fs::exists(folder / "unsent.jsonl"); }));
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(server.Delivered().size(), 6u);
}

TEST_F(AnalyticsClientTest, QuitWaitsForABatchUnderWayOnlyBriefly) {
    std::mutex gate;
    // The handler blocks on this mutex while it works out its answer, after the batch was
    // recorded, so the test can see the batch arrive although the client gets no reply.
    gate.lock();  // the host holds every batch until the test ends
    CollectServer server([&](size_t, const Json&) {
        std::lock_guard hold(gate);
        return 200;
    });
    AnalyticsOptions options = Options(server.url());
    // The quit may wait this long for the reply. The limit of 5 seconds below is much wider, so a
    // slow machine does not fail the test.
    options.quitGrace = 200ms;
    AnalyticsClient client(options);
    client.onStart("a", "c", "v", true);
    ASSERT_TRUE(server.WaitForBatches(1));
    auto start = Clock::now();
    client.onQuit();
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(SavedLines().size(), 1u);  // not acknowledged: kept
    // Must come before the end of the scope: the server waits for its running handler when it
    // stops, and that handler needs the gate.
    gate.unlock();
}

TEST_F(AnalyticsClientTest, ADamagedSavedLineAndAKilledSavesLeftoverAreLeftOut) {
    Sdk::SavedEvent good{
        Sdk::AnalyticsLane::Custom, {"app", "ch", "1.0"}, R"({"id":"k1","type":"custom","name":"x"})"};
    // Four lines, the first and third intact and the others damaged, so a bad line must not cost
    // the good ones that follow it.
    std::string text =
        Sdk::SavedLine(good) + "\n" + "{\"lane\":\"host\",\"appId\":\"app\"\n" +  // cut short
        Sdk::SavedLine({Sdk::AnalyticsLane::Host, {"app", "ch", "1.0"}, R"({"id":"k2","type":"stop"})"}) +
        "\nnot json\n";
    ASSERT_TRUE(Engine::WriteFileAtomically(folder / "unsent.jsonl", text));
    // The temporary file of a save killed before its rename: its writer is gone.
    pid_t child = TestSupport::EndedProcessId();
    // The name carries the id of a process that has ended, which marks the file as abandoned; the
    // start then removes it.
    fs::path leftover = folder / (".unsent.jsonl.tmp-" + std::to_string(child) + "-1");
    Engine::WriteFileAtomically(leftover, "half a save");

    CollectServer server;
    AnalyticsClient client(Options(server.url()));
    client.onStart("app", "ch", "2.0", true);
    // Checked without waiting, since the saved events are read and the leftover is removed within
    // onStart itself.
    EXPECT_TRUE(log.Contains("analytics: 2 damaged lines of the unsent events left out"));
    EXPECT_TRUE(log.Contains("analytics: 2 events of an earlier run to send"));
    EXPECT_FALSE(fs::exists(leftover));
    // The two intact saved events and the new start; the damaged lines send nothing.
    ASSERT_TRUE(server.WaitForEvents(3));
    std::set<std::string> ids;
    for (const Json& e : server.Delivered()) ids.insert(e["id"].get<std::string>());
    EXPECT_TRUE(ids.count("k1") && ids.count("k2"));
    EXPECT_EQ(Sdk::ParseSavedLine(Sdk::SavedLine(good))->eventJson, good.eventJson);  // the format reads back
}
