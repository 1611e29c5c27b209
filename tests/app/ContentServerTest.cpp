// The content server in-process: files below its root, 404s, no way out of the root, one record per request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/serve/ContentServer.h"
#include "engine/WebRequest.h"

using namespace App;
namespace fs = std::filesystem;

namespace {
// Sends one request exactly as written (no client-side path clean-up) and returns the whole answer.
std::string RawRequest(int port, const std::string& target) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        ::send(fd, request.data(), request.size(), 0);
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer;
}

int StatusOf(const std::string& answer) {
    // "HTTP/1.1 404 Not Found"
    return answer.size() > 12 ? std::atoi(answer.c_str() + 9) : 0;
}

class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("vantra-serve-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "root/sub");
        std::ofstream(base / "root/a.txt") << "file a";
        std::ofstream(base / "root/sub/b.bin", std::ios::binary) << std::string("\0b\xff", 3);
        std::ofstream(base / "secret.txt") << "outside the root";
    }
    void TearDown() override { fs::remove_all(base); }

    bool StartServer(ContentServer& server) {
        server.SetRequestLogger([this](const ContentRequestRecord& r) {
            std::lock_guard lock(mutex);
            records.push_back(r);
        });
        return server.Start("127.0.0.1", 0);
    }
    std::string Url(const ContentServer& server, const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }

    fs::path base;
    std::mutex mutex;
    std::vector<ContentRequestRecord> records;
};
}  // namespace

TEST_F(ContentServerTest, ServesTheFilesBelowItsRootAndRecordsEachRequest) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    EXPECT_GT(server.port(), 0);
    Engine::WebRequest a = Engine::WebRequest::Get(Url(server, "/a.txt"));
    a.SendAndWait();
    EXPECT_EQ(a.responseCode(), 200);
    EXPECT_EQ(a.text(), "file a");
    Engine::WebRequest b = Engine::WebRequest::Get(Url(server, "/sub/b.bin"));
    b.SendAndWait();
    EXPECT_EQ(b.text(), std::string("\0b\xff", 3));
    server.Stop();

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].method, "GET");
    EXPECT_EQ(records[0].path, "/a.txt");
    EXPECT_EQ(records[0].status, 200);
    EXPECT_EQ(records[0].bodyBytes, 6u);
    EXPECT_EQ(records[0].remoteAddress, "127.0.0.1");
    EXPECT_EQ(FormatRequestRecord(records[1]),
              "127.0.0.1:" + std::to_string(records[1].remotePort) + " GET /sub/b.bin 200 3");
}

TEST_F(ContentServerTest, WhatIsNotAFileBelowTheRootIsA404) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    for (const char* path : {"/absent.txt", "/sub/", "/sub/absent/deeper.txt"}) {
        SCOPED_TRACE(path);
        Engine::WebRequest request = Engine::WebRequest::Get(Url(server, path));
        request.SendAndWait();
        EXPECT_TRUE(request.isHttpError());
        EXPECT_EQ(request.responseCode(), 404);
    }
}

TEST_F(ContentServerTest, RefusesPathsThatLeaveTheRoot) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    ASSERT_EQ(StatusOf(RawRequest(server.port(), "/a.txt")), 200);  // the raw client itself works
    for (const char* target : {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt",
                               "/..%2fsecret.txt", "/sub/%2e%2e/%2e%2e/secret.txt", "/./../secret.txt"}) {
        SCOPED_TRACE(target);
        std::string answer = RawRequest(server.port(), target);
        EXPECT_GE(StatusOf(answer), 400);
        EXPECT_EQ(answer.find("outside the root"), std::string::npos);
    }
}

TEST_F(ContentServerTest, StartFailsForAMissingRootOrATakenPort) {
    ContentServer missing((base / "nowhere").string());
    EXPECT_FALSE(missing.Start("127.0.0.1", 0));
    EXPECT_NE(missing.error(), "");

    ContentServer first((base / "root").string());
    ASSERT_TRUE(first.Start("127.0.0.1", 0)) << first.error();
    ContentServer second((base / "root").string());
    EXPECT_FALSE(second.Start("127.0.0.1", first.port()));
    EXPECT_NE(second.error(), "");
}

TEST_F(ContentServerTest, StopEndsServing) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    std::string url = Url(server, "/a.txt");
    server.Stop();
    Engine::WebRequest request = Engine::WebRequest::Get(url);
    request.SendAndWait();
    EXPECT_TRUE(request.isNetworkError());
}
