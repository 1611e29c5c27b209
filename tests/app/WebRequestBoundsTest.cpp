// A web request's own bounds against a loopback server: a total time-out in wall time and a body-size cap.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/FileRead.h"
#include "engine/WebRequest.h"
#include "support/BoundsHttpServer.h"

using namespace Engine;
using TestSupport::BoundsHttpServer;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// Far above the 1 s bounds the tests set, far below the 10 s a dripped body lasts: only catches "for ever".
constexpr auto kHangGuard = std::chrono::seconds(5);
}  // namespace

TEST(WebRequestBounds, ATotalTimeoutEndsADrippedBodyThatTheStallTimeoutLetsThrough) {
    BoundsHttpServer server;
    WebRequest request = WebRequest::Get(server.Url("/drip"));
    request.SetTimeout(1);       // a byte every 200 ms never stalls
    request.SetTotalTimeout(1);  // but the whole answer takes 10 s
    auto start = Clock::now();
    request.SendAndWait();
    auto took = Clock::now() - start;
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_NE(request.error().find("timed out"), std::string::npos) << request.error();
    EXPECT_EQ(request.text(), "");  // the part that arrived is no answer
    EXPECT_GE(took, std::chrono::milliseconds(900));
    EXPECT_LT(took, kHangGuard);
}

TEST(WebRequestBounds, ATotalTimeoutLeavesAQuickAnswerAlone) {
    BoundsHttpServer server;
    WebRequest request = WebRequest::Get(server.Url("/chunked/100000"));
    request.SetTotalTimeout(5);
    request.SendAndWait();
    EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
    EXPECT_TRUE(request.text() == BoundsHttpServer::Body(100000));
}

TEST(WebRequestBounds, ABodyUpToTheCapPassesAndOneByteMoreIsANetworkErrorSayingSo) {
    BoundsHttpServer server;
    constexpr size_t cap = 64 * 1024;
    struct Case {
        const char* route;  // announced length or counted chunks
        size_t size;
        bool passes;
    };
    const Case cases[] = {{"/sized/", cap, true},        {"/sized/", cap + 1, false},
                          {"/chunked/", cap, true},      {"/chunked/", cap + 1, false},
                          {"/chunked/", 1 << 20, false}, {"/sized/", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.route) + std::to_string(c.size));
        WebRequest request = WebRequest::Get(server.Url(c.route + std::to_string(c.size)));
        request.SetMaxBodyBytes(cap);
        request.SendAndWait();
        if (c.passes) {
            EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
            EXPECT_TRUE(request.text() == BoundsHttpServer::Body(c.size));
        } else {
            EXPECT_TRUE(request.isNetworkError());
            EXPECT_EQ(request.error(), "the body is longer than 65536 bytes");
            EXPECT_EQ(request.text(), "");
        }
    }
}

TEST(WebRequestBounds, AnEndlessChunkedBodyEndsAtTheCap) {
    BoundsHttpServer server;
    WebRequest request = WebRequest::Get(server.Url("/endless"));
    request.SetMaxBodyBytes(64 * 1024);
    request.SetTotalTimeout(kHangGuard.count());  // only a guard: the cap must end it first
    request.SendAndWait();
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_EQ(request.error(), "the body is longer than 65536 bytes");
    EXPECT_EQ(request.text(), "");
    // The server is not drained: what it got out is what the socket buffers took.
    EXPECT_LT(server.endlessBytesSent.load(), BoundsHttpServer::EndlessBytesAtMost);
}

TEST(WebRequestBounds, ADownloadOverTheCapLeavesTheFileAsItWas) {
    BoundsHttpServer server;
    fs::path dir = fs::temp_directory_path() / ("vantra-webbounds-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "kept.bin") << "previous";
    WebRequest request = WebRequest::GetToFile(server.Url("/chunked/70000"), (dir / "kept.bin").string());
    request.SetMaxBodyBytes(64 * 1024);
    request.SendAndWait();
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_EQ(ReadWholeFile((dir / "kept.bin").string()).value_or(""), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(WebRequestBounds, BoundsAreSetOnlyBeforeSending) {
    BoundsHttpServer server;
    WebRequest request = WebRequest::Get(server.Url("/sized/10"));
    EXPECT_EQ(request.totalTimeout(), 0);
    EXPECT_EQ(request.maxBodyBytes(), 0u);
    request.SetTotalTimeout(-3);  // not a bound: none
    EXPECT_EQ(request.totalTimeout(), 0);
    request.SetMaxBodyBytes(5);
    request.SendAndWait();
    request.SetMaxBodyBytes(100);
    EXPECT_EQ(request.maxBodyBytes(), 5u);
    EXPECT_EQ(request.error(), "the body is longer than 5 bytes");
}
