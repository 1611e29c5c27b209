// The analytics collector on loopback: one line per event of a batch, refusals (400 for what is not a batch,
// 413 past 1 MiB, announced or chunked, 405 for other methods), and the record of each request.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "app/collector/Collector.h"
#include "app/collector/CollectorBatch.h"

using App::Collector;
using App::ReadCollectorBatch;
using Json = nlohmann::json;

namespace {

// The object is left open on purpose: each test appends its own events member and the closing
// brace.
const std::string kHead = R"({"appId":"app","channel":"ch","version":"1.0","deviceId":"dev")";

// Runs a real collector on loopback for each test. Its callbacks arrive on another thread while
// the test waits in the client, so `lines` and `records` are shared under one mutex.
class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        collector.SetRequestLogger([this](const App::CollectorRequestRecord& r) {
            std::lock_guard lock(mutex);
            records.push_back(App::FormatCollectorRecord(r));
        });
        // Port 0 lets the system pick a free port; collector.port() then tells the client which
        // one it was.
        ASSERT_TRUE(collector.Start(0)) << collector.error();
        client.emplace("127.0.0.1", collector.port());
        client->set_read_timeout(10, 0);
        client->set_write_timeout(10, 0);
    }
    // Returns a copy made under the lock, so a test can examine it without holding the mutex.
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::string> records;
    // Declared after the mutex and both lists, and so destroyed before them: its callbacks use all
    // three.
    Collector collector{[this](const std::vector<std::string>& batch) {
        std::lock_guard lock(mutex);
        lines.insert(lines.end(), batch.begin(), batch.end());
    }};
    // Optional because the port it needs is known only once the collector has started.
    std::optional<httplib::Client> client;
};

// A batch whose body is exactly `size` bytes: one event padded with a string.
std::string BatchOfSize(size_t size) {
    // The fixed text takes 85 bytes, 81 before the padding and 4 after it. A smaller `size` would
    // make the unsigned subtraction below wrap to a huge count.
    std::string start = kHead + R"(,"events":[{"pad":")";
    std::string end = R"("}]})";
    return start + std::string(size - start.size() - end.size(), 'x') + end;
}

}  // namespace

TEST_F(CollectorTest, WritesOneLineFullOfTheBatchFieldsPerEvent) {
    auto r = client->Post("/any/path",
                          kHead + R"(,"events":[{"type":"start","id":"e1"},{"type":"custom","name":"buy",)"
                                  R"("properties":{"a":"1"},"appId":"not this"}]})",
                          "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(Json::parse(r->body)["events"], 2);
    auto got = Lines();
    ASSERT_EQ(got.size(), 2u);
    // Compared as text, not as parsed JSON, so the key order is checked too: the batch's fields
    // first, then the event's own.
    EXPECT_EQ(got[0],
              R"({"appId":"app","channel":"ch","version":"1.0","deviceId":"dev","type":"start","id":"e1"})");
    Json second = Json::parse(got[1]);
    EXPECT_EQ(second["appId"], "app");  // the batch's value stands
    EXPECT_EQ(second["properties"]["a"], "1");
    EXPECT_EQ(second["name"], "buy");
    // An empty batch is a batch.
    r = client->Post("/", kHead + R"(,"events":[]})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Still the two lines of the first request: the empty batch was accepted but added none.
    EXPECT_EQ(Lines().size(), 2u);
    std::lock_guard lock(mutex);
    // One record per request, the empty batch included.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].find(R"(POST "/any/path" 200 2 events)"), std::string::npos) << records[0];
}

TEST(CollectorBatch, WhatIsNotABatchIs400WithTheReason) {
    // Each pair is a body and a piece of text its error must contain. Between them they cover
    // broken JSON, a top level that is not an object, fields missing or of the wrong type, an
    // event that is not an object, and a byte that is not valid UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not JSON"},
        {"{", "not JSON"},
        {"[1]", "not a JSON object"},
        {R"({"channel":"c","version":"v","deviceId":"d","events":[]})", "\"appId\""},
        {R"({"appId":1,"channel":"c","version":"v","deviceId":"d","events":[]})", "\"appId\""},
        {R"({"appId":"a","channel":"c","version":"v","events":[]})", "\"deviceId\""},
        {R"({"appId":"a","channel":"c","version":"v","deviceId":"d"})", "\"events\""},
        {R"({"appId":"a","channel":"c","version":"v","deviceId":"d","events":{}})", "\"events\""},
        {R"({"appId":"a","channel":"c","version":"v","deviceId":"d","events":[{},"x"]})",
         "not a JSON object"},
        {"{\"appId\":\"\xff\",\"channel\":\"c\",\"version\":\"v\",\"deviceId\":\"d\",\"events\":[]}",
         "not JSON"},
    };
    for (const auto& [body, reason] : cases) {
        auto batch = ReadCollectorBatch(body);
        EXPECT_EQ(batch.status, 400) << body;
        EXPECT_NE(batch.error.find(reason), std::string::npos) << body << ": " << batch.error;
        EXPECT_TRUE(batch.lines.empty()) << body;  // a refused batch writes nothing, not even its good events
    }
}

// The first event is good and the second is a number. The good one must not be written either,
// which shows the batch is judged as a whole before any line goes out.
TEST_F(CollectorTest, ABadBatchIs400AndWritesNothing) {
    auto r = client->Post("/", kHead + R"(,"events":[{"ok":1},2]})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(CollectorTest, OneMebibyteIsTakenAndOneByteMoreIs413AnnouncedOrChunked) {
    std::string exact = BatchOfSize(Collector::MaxBatchBytes);
    auto r = client->Post("/", exact, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // This single line is the baseline: the count has to stay at 1 through every refusal below.
    ASSERT_EQ(Lines().size(), 1u);

    std::string over = BatchOfSize(Collector::MaxBatchBytes + 1);
    // A string body is sent with its length in the head, so this is the announced case.
    r = client->Post("/", over, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 413);

    // One byte over the cap, then 8 MiB, which is eight times the cap.
    for (size_t size : {Collector::MaxBatchBytes + 1, size_t{8} << 20}) {
        SCOPED_TRACE(size);
        std::string body = size == Collector::MaxBatchBytes + 1 ? over : BatchOfSize(size);
        // A new client for each size, so a connection the collector closed is not carried into the
        // next request.
        httplib::Client chunked("127.0.0.1", collector.port());
        chunked.set_read_timeout(10, 0);
        // A content provider given no total length makes the client send the body chunked, so the
        // collector cannot know the size in advance.
        r = chunked.Post(
            "/",
            [&](size_t offset, httplib::DataSink& sink) {
                // The client calls this repeatedly, with `offset` counting the bytes already sent.
                // Each call adds at most 64 KiB, and done() ends the body once all of it is out.
                if (offset < body.size()) {
                    sink.write(body.data() + offset, std::min<size_t>(64 * 1024, body.size() - offset));
                } else {
                    sink.done();
                }
                return true;
            },
            "application/json");
        if (size == Collector::MaxBatchBytes + 1) {
            // Here an answer is required, unlike the far larger body below, where the connection
            // may fail first.
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 413);
        } else if (r) {
            // Far past the cap the collector stops reading and closes the connection once it has answered,
            // so the client may fail while still sending; an answer it reads is 413.
            EXPECT_EQ(r->status, 413);
        }
        EXPECT_EQ(Lines().size(), 1u);
    }
    // A chunked batch under the cap is taken.
    httplib::Client chunked("127.0.0.1", collector.port());
    r = chunked.Post(
        "/",
        [&](size_t offset, httplib::DataSink& sink) {
            // Pieces of 1000 bytes split the exact-size batch into over a thousand chunks, which
            // the collector has to join again.
            if (offset < exact.size())
                sink.write(exact.data() + offset, std::min<size_t>(1000, exact.size() - offset));
            else
                sink.done();
            return true;
        },
        "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // One line from the first post and one from this chunked copy of the same batch.
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(CollectorTest, OtherMethodsAre405) {
    auto r = client->Get("/");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 405);
    // Allow tells the client which method would have been accepted.
    EXPECT_EQ(r->get_header_value("Allow"), "POST");
    r = client->Put("/", "{}", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 405);
    EXPECT_TRUE(Lines().empty());
}

// The fixture's collector already listens on the port, so the second one must fail with an error
// that names it.
TEST_F(CollectorTest, ASecondCollectorOnATakenPortFails) {
    Collector second([](const std::vector<std::string>&) {});
    EXPECT_FALSE(second.Start(collector.port()));
    EXPECT_NE(second.error().find(std::to_string(collector.port())), std::string::npos);
    // Ports end at 65535, so this number has to be refused, not wrapped round to 4464.
    EXPECT_FALSE(second.Start(70000));
}
