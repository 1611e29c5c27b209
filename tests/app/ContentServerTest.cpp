// The content server in-process: files below its root, 404s, no way out of the root (by path or by link),
// HEAD and ranges, refused methods, one escaped record per request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/RawHttpClient.h"
#include "app/serve/ContentServer.h"
#include "engine/WebRequest.h"
#include "support/TempDir.h"

using namespace App;
namespace fs = std::filesystem;

namespace {
// Runs a ContentServer inside the test process over a small tree of files and checks its answers,
// its headers and the records it hands to its logger. Each test builds its server on a folder of
// that tree, starts it on loopback, and sends requests through Engine::WebRequest or, where exact
// bytes matter, through RawHttp. The logger appends to a list shared with the server under a
// mutex. Tests that inspect that list stop the server first and then read it without the lock, so
// Stop has to come before those reads.
class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(base / "root/sub");
        fs::create_directories(base / "outside");
        std::ofstream(base / "root/a.txt") << "file a";
        std::ofstream(base / "root/digits.txt") << "0123456789";
        // Opening the stream is enough to create the file, which stays at zero bytes for the range
        // cases on an empty file.
        std::ofstream(base / "root/empty.txt");
        // The length is passed explicitly because the content starts with a NUL: built from the
        // bare literal, the string would be empty. Binary mode keeps the three bytes as they are.
        std::ofstream(base / "root/sub/b.bin", std::ios::binary) << std::string("\0b\xff", 3);
        std::ofstream(base / "secret.txt") << "outside the root";
        // Both files outside the root contain the phrase "outside the root", so a single search of
        // an answer's body detects a leak of either.
        std::ofstream(base / "outside/c.txt") << "outside the root too";
    }

    // Installs the logger before starting, so that even the first request is recorded. The lambda
    // captures the fixture, which outlives the servers because they are locals of the test bodies.
    // Returns the result of Start, leaving the caller to assert on it and print the server's
    // error.
    bool StartServer(ContentServer& server) {
        server.SetRequestLogger([this](const ContentRequestRecord& r) {
            std::lock_guard lock(mutex);
            records.push_back(r);
        });
        // Port 0 lets the system pick a free port, so tests running side by side don't collide;
        // the real number is then read from port().
        return server.Start("127.0.0.1", 0);
    }
    std::string Url(const ContentServer& server, const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(server.port()) + path;
    }
    std::vector<ContentRequestRecord> Records() {
        std::lock_guard lock(mutex);
        return records;
    }

    TestSupport::TempDir tmp;
    // Initialised from tmp, so it must stay declared after it: members are initialised in order of
    // declaration.
    const fs::path base = tmp.path;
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

    // The requests were sent one after the other, each waited for, so the records are expected in
    // the same order.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].method, "GET");
    EXPECT_EQ(records[0].path, "/a.txt");
    EXPECT_EQ(records[0].status, 200);
    EXPECT_EQ(records[0].bodyBytes, 6u);
    EXPECT_EQ(records[0].remoteAddress, "127.0.0.1");
    EXPECT_EQ(FormatRequestRecord(records[1]),
              "127.0.0.1:" + std::to_string(records[1].remotePort) + " GET \"/sub/b.bin\" 200 3");
}

TEST_F(ContentServerTest, WhatIsNotAFileBelowTheRootIsA404) {
    // A folder whose name looks like a file's: the answer must depend on what the entry is, not on
    // its extension.
    fs::create_directories(base / "root/sub/folder.txt");
    // A plain blocking open of a FIFO for reading waits until a writer comes, and none does here.
    // The request for it must still end in a 404.
    ASSERT_EQ(::mkfifo((base / "root/pipe.txt").c_str(), 0600), 0);
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    for (const char* path :
         {"/absent.txt", "/", "/sub/", "/sub/absent/deeper.txt", "/sub/folder.txt", "/a.txt/", "/pipe.txt"}) {
        SCOPED_TRACE(path);
        Engine::WebRequest request = Engine::WebRequest::Get(Url(server, path));
        request.SendAndWait();
        EXPECT_TRUE(request.isHttpError());
        EXPECT_EQ(request.responseCode(), 404);
    }
}

TEST_F(ContentServerTest, RefusesPathsThatLeaveTheRootInAnyEncoding) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    ASSERT_EQ(RawHttp::Request(server.port(), "GET", "/a.txt").status, 200);  // the raw client itself works
    // Sent raw because a URL library may fold dot segments before sending, and the server would
    // never see them. The list mixes plain, partly and fully encoded dots and slashes,
    // backslashes, and a target without its leading slash. "/%252e%252e" decodes once to the
    // literal name "%2e%2e"; only a second decoding would turn it into "..".
    for (const char* target :
         {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E/secret.txt",
          "/..%2fsecret.txt", "/..%2Fsecret.txt", "/%2e%2e%2fsecret.txt", "/sub/%2e%2e/%2e%2e/secret.txt",
          "/sub/..%2f..%2fsecret.txt", "/./../secret.txt", "//../secret.txt", "/%252e%252e/secret.txt",
          "/..\\secret.txt", "/sub/..%5c..%5csecret.txt", "../secret.txt", "/../outside/c.txt",
          "/%2e%2e/outside/c.txt"}) {
        SCOPED_TRACE(target);
        RawHttp::Answer answer = RawHttp::Request(server.port(), "GET", target);
        // Any error status will do, since a target may be refused as malformed or as not found;
        // what counts is that no content comes back.
        EXPECT_GE(answer.status, 400);
        EXPECT_EQ(answer.body.find("outside the root"), std::string::npos);
    }
}

TEST_F(ContentServerTest, FollowsLinksThatStayInsideTheRootOnly) {
    // A relative link target is resolved from the folder holding the link, not from the working
    // directory. So "../a.txt" inside root/sub is root/a.txt, still inside, while "../secret.txt"
    // inside root is already outside.
    fs::create_symlink("a.txt", base / "root/in-link.txt");
    fs::create_symlink("../a.txt", base / "root/sub/up-but-inside.txt");
    fs::create_symlink("sub", base / "root/sub-link");
    fs::create_symlink("../secret.txt", base / "root/out-link.txt");
    fs::create_symlink(base / "secret.txt", base / "root/absolute-out.txt");
    fs::create_symlink("../outside", base / "root/out-folder");
    fs::create_symlink("in-link.txt", base / "root/chain-in.txt");
    // The first hop stays in the root and only the second leaves it, so checking just the direct
    // target of a link would let this one through.
    fs::create_symlink("out-link.txt", base / "root/chain-out.txt");
    // Creating a link doesn't require its target to exist.
    fs::create_symlink("missing.txt", base / "root/dangling.txt");
    // The root may itself be reached through a link: what counts is where the files really are.
    fs::create_symlink("root", base / "root-link");

    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"/in-link.txt", 200, "file a"},     {"/sub/up-but-inside.txt", 200, "file a"},
        {"/sub-link/b.bin", 200, "\0b\xff"}, {"/chain-in.txt", 200, "file a"},
        {"/out-link.txt", 404, ""},          {"/absolute-out.txt", 404, ""},
        {"/out-folder/c.txt", 404, ""},      {"/chain-out.txt", 404, ""},
        {"/dangling.txt", 404, ""},
    };
    // The same cases run against the root's real path and against a link to it. Comparing resolved
    // files with the unresolved root path would wrongly refuse everything in the second run.
    for (const char* root : {"root", "root-link"}) {
        ContentServer server((base / root).string());
        ASSERT_TRUE(StartServer(server)) << server.error();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(root) + c.path);
            RawHttp::Answer answer = RawHttp::Request(server.port(), "GET", c.path);
            EXPECT_EQ(answer.status, c.status);
            // The body held as a C string ends at its leading NUL and would compare as empty, so
            // this one case is rebuilt with its length of 3.
            std::string body = std::string(c.path) == "/sub-link/b.bin" ? std::string("\0b\xff", 3) : c.body;
            EXPECT_EQ(answer.body, body);
        }
    }
}

TEST_F(ContentServerTest, APathHoldingANulIsNeverServed) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    using namespace std::string_literals;
    // Encoded, it reaches the handler and is a 404; as a raw byte it makes the request line malformed.
    const std::pair<std::string, int> cases[] = {
        {"/a.txt%00", 404}, {"/a.txt%00.png", 404}, {"/sub%00/b.bin", 404},
        {"/a.txt\0"s, 400}, {"/a.txt\0.png"s, 400}, {"/sub\0/b.bin"s, 400},
    };
    for (const auto& [target, status] : cases) {
        // Prints the target in escaped form, so that a NUL shows up in a failure message.
        SCOPED_TRACE(testing::PrintToString(target));
        RawHttp::Connection connection(server.port());
        ASSERT_TRUE(connection.Send(RawHttp::RequestText("GET", target)));
        RawHttp::Answer answer = RawHttp::Parse(connection.ReadHead());
        EXPECT_EQ(answer.status, status);
        // Only the head is read here, so the empty body is established from its announced length.
        EXPECT_EQ(answer.Header("content-length"), "0");
    }
}

TEST_F(ContentServerTest, AnswersByteRanges) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    struct Case {
        const char* file;
        const char* range;
        int status;
        const char* body;
        const char* contentRange;
    };
    // The file holds ten bytes, offsets 0 to 9. A suffix counts from the end: "-3" starts at 10 -
    // 3 = 7 and gives "bytes 7-9/10", while "-20" exceeds the file and gives all of it, still as a
    // 206. An end past the file is clamped, so "8-100" becomes 8-9. A start at or beyond 10, or a
    // suffix of zero, selects nothing and is a 416 naming the size. Several ranges at once get the
    // whole file with a 200, and an empty file satisfies no range.
    const Case cases[] = {
        {"/digits.txt", "bytes=0-3", 206, "0123", "bytes 0-3/10"},
        {"/digits.txt", "bytes=4-4", 206, "4", "bytes 4-4/10"},
        {"/digits.txt", "bytes=7-", 206, "789", "bytes 7-9/10"},
        {"/digits.txt", "bytes=-3", 206, "789", "bytes 7-9/10"},
        {"/digits.txt", "bytes=8-100", 206, "89", "bytes 8-9/10"},
        {"/digits.txt", "bytes=-20", 206, "0123456789", "bytes 0-9/10"},
        {"/digits.txt", "bytes=10-", 416, "", "bytes */10"},
        {"/digits.txt", "bytes=10-20", 416, "", "bytes */10"},
        {"/digits.txt", "bytes=-0", 416, "", "bytes */10"},
        {"/digits.txt", "bytes=5-2", 416, "", ""},  // not a range at all
        {"/digits.txt", "bytes=0-1,4-5", 200, "0123456789", ""},
        {"/empty.txt", "bytes=0-", 416, "", "bytes */0"},
        {"/empty.txt", "bytes=-1", 416, "", "bytes */0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.range);
        RawHttp::Answer answer =
            RawHttp::Request(server.port(), "GET", c.file, {std::string("Range: ") + c.range});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(answer.Header("content-range"), c.contentRange);
        // The length is compared only for answers that carry content; the 416 cases are judged by
        // status, empty body and content-range.
        if (c.status != 416) {
            EXPECT_EQ(answer.Header("content-length"), std::to_string(answer.body.size()));
        }
    }
    RawHttp::Answer whole = RawHttp::Request(server.port(), "GET", "/digits.txt");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.Header("accept-ranges"), "bytes");
    EXPECT_EQ(RawHttp::Request(server.port(), "GET", "/empty.txt").Header("content-length"), "0");
}

TEST_F(ContentServerTest, HeadAnswersTheHeadersOnly) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    RawHttp::Answer whole = RawHttp::Request(server.port(), "HEAD", "/digits.txt");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.Header("content-length"), "10");
    EXPECT_EQ(whole.Header("content-type"), "text/plain");
    EXPECT_EQ(whole.body, "");
    // HEAD honours a range as GET does: bytes 2 to 4 make a length of 4 - 2 + 1 = 3, announced
    // without being sent.
    RawHttp::Answer part = RawHttp::Request(server.port(), "HEAD", "/digits.txt", {"Range: bytes=2-4"});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.Header("content-length"), "3");
    EXPECT_EQ(part.Header("content-range"), "bytes 2-4/10");
    EXPECT_EQ(part.body, "");
    EXPECT_EQ(RawHttp::Request(server.port(), "HEAD", "/absent.txt").status, 404);
    server.Stop();
    // Records count the body bytes sent, not those announced, so the 10 and the 3 above both
    // appear as 0.
    for (auto& r : records) EXPECT_EQ(r.bodyBytes, 0u) << r.path;
}

TEST_F(ContentServerTest, OtherMethodsAre405AndTheirBodiesAreNeverRead) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    // Announced bodies that never come (or never end): the answer comes at once, without them.
    const std::vector<std::string> heads = {
        "POST /a.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000000\r\n\r\n",
        "POST /a.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n",
        "PUT /a.txt HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nffffffff\r\n",
        "DELETE /a.txt HTTP/1.1\r\nHost: x\r\n\r\n",
        "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n",
    };
    for (const std::string& head : heads) {
        SCOPED_TRACE(head);
        // Each head gets its own connection, because after an announced body that never comes
        // there is no clear place for another request to begin.
        RawHttp::Connection connection(server.port());
        ASSERT_TRUE(connection.Send(head));
        RawHttp::Answer answer = RawHttp::Parse(connection.ReadHead());
        EXPECT_EQ(answer.status, 405);
        EXPECT_EQ(answer.Header("allow"), "GET, HEAD");
    }
    EXPECT_TRUE(fs::exists(base / "root/a.txt"));
}

TEST_F(ContentServerTest, KeepsAConnectionForRequestsInARowAndPipelined) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    RawHttp::Connection connection(server.port());
    // HTTP/1.1 connections persist unless one side says otherwise, so this request carries no
    // Connection header.
    std::string one = "GET /a.txt HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(connection.Send(one));
    // The connection stays open after this answer, so the read has to stop at the expected text
    // instead of waiting for a close.
    std::string first = connection.ReadUntil("file a");
    EXPECT_NE(first.find("\r\n\r\nfile a"), std::string::npos) << first;
    // Two requests in one write, then a third that closes.
    ASSERT_TRUE(connection.Send(one + "GET /digits.txt HTTP/1.1\r\nHost: x\r\n\r\n" +
                                RawHttp::RequestText("GET", "/sub/b.bin")));
    std::string rest = connection.ReadUntilClosed();
    size_t a = rest.find("file a");
    size_t digits = rest.find("0123456789");
    size_t b = rest.find(std::string("\0b\xff", 3));
    EXPECT_TRUE(a != std::string::npos && digits != std::string::npos && b != std::string::npos) << rest;
    // Pipelined answers carry nothing that ties them to their requests; the client relies on their
    // order alone.
    EXPECT_TRUE(a < digits && digits < b);
    server.Stop();
    ASSERT_EQ(records.size(), 4u);
    // The same client port in all four records shows that they came over a single connection.
    for (auto& r : records) EXPECT_EQ(r.remotePort, records[0].remotePort);
}

TEST_F(ContentServerTest, EachRequestIsOneRecordWhateverItsPathHolds) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    // Decoded, this path holds a line break followed by text shaped like a genuine record. Written
    // out raw, it would add a forged second line to a log.
    RawHttp::Request(server.port(), "GET", "/a.txt%0D%0A127.0.0.1:1%20GET%20/forged.txt%20200%206");
    RawHttp::Request(server.port(), "GET", "/quote%22back%5Cslash%1b%7f");
    server.Stop();
    ASSERT_EQ(records.size(), 2u);
    // The record keeps the decoded path as it is; escaping happens only in FormatRequestRecord,
    // which turns the line break into the visible text \x0d\x0a.
    EXPECT_EQ(records[0].path, "/a.txt\r\n127.0.0.1:1 GET /forged.txt 200 6");
    std::string port = std::to_string(records[0].remotePort);
    EXPECT_EQ(FormatRequestRecord(records[0]),
              "127.0.0.1:" + port + " GET \"/a.txt\\x0d\\x0a127.0.0.1:1 GET /forged.txt 200 6\" 404 0");
    // Quotes and backslashes are escaped too, so a path can neither close its quoted field early
    // nor imitate an escape.
    EXPECT_EQ(FormatRequestRecord(records[1]), "127.0.0.1:" + std::to_string(records[1].remotePort) +
                                                   " GET \"/quote\\\"back\\\\slash\\x1b\\x7f\" 404 0");
    // What a malformed head leaves out.
    EXPECT_EQ(FormatRequestRecord({"", -1, "", "", 400, 0}), "- - \"\" 400 0");
    std::string longPath(3000, 'x');
    std::string longRecord = FormatRequestRecord({"127.0.0.1", 5, "GET", "/" + longPath, 404, 0});
    EXPECT_LT(longRecord.size(), 600u);
    // An overlong path is cut, and the dots marking the cut stand after the closing quote, so they
    // can't be mistaken for part of the path. Status and size still follow.
    EXPECT_NE(longRecord.find("\"... 404 0"), std::string::npos) << longRecord;
}

TEST_F(ContentServerTest, StartFailsForAMissingRootABadPortOrATakenPort) {
    ContentServer missing((base / "nowhere").string());
    EXPECT_FALSE(missing.Start("127.0.0.1", 0));
    EXPECT_NE(missing.error(), "");
    ContentServer file((base / "root/a.txt").string());
    EXPECT_FALSE(file.Start("127.0.0.1", 0));

    // Values just outside and well outside the range of 0 to 65535. Narrowed to 16 bits unchecked,
    // 65536 would become 0, and Start would succeed on some free port.
    for (int port : {-1, 65536, 70000}) {
        ContentServer bad((base / "root").string());
        EXPECT_FALSE(bad.Start("127.0.0.1", port)) << port;
        EXPECT_NE(bad.error(), "");
    }

    ContentServer first((base / "root").string());
    ASSERT_TRUE(first.Start("127.0.0.1", 0)) << first.error();
    ContentServer second((base / "root").string());
    // The first server is still in scope and listening, so its port is taken.
    EXPECT_FALSE(second.Start("127.0.0.1", first.port()));
    EXPECT_NE(second.error(), "");
}

TEST_F(ContentServerTest, StopEndsServing) {
    ContentServer server((base / "root").string());
    ASSERT_TRUE(StartServer(server)) << server.error();
    // Built while the server runs, so nothing is asked of it after Stop.
    std::string url = Url(server, "/a.txt");
    server.Stop();
    Engine::WebRequest request = Engine::WebRequest::Get(url);
    request.SendAndWait();
    // A network error, not an HTTP one: no answer of any status may come back once the server has
    // stopped.
    EXPECT_TRUE(request.isNetworkError());
}
