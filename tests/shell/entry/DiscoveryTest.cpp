// Server discovery: the document's forms, and the blocking request against a real server on loopback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/MainThread.h"
#include "engine/World.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/Provider.h"
#include "shell/entry/Main.h"
#include "support/BoundsHttpServer.h"
#include "support/LoopbackHttpServer.h"

namespace {

// On a refused text only `ok` is compared; the other fields of those rows are fillers.
TEST(DiscoveryDocument, Forms) {
    struct Case {
        std::string text;
        bool ok;
        int type;
        std::string ip;
        bool hotfix;
    };
    // A usable text needs a whole number first and an address after it; the third field may be
    // missing, and later ones are ignored. The row with 99999999999 is a number, but too large for
    // a 32-bit int, so it is refused too.
    const Case cases[] = {
        {"2;127.0.0.1;0", true, 2, "127.0.0.1", false},
        {"1;10.1.2.3;1;ignored", true, 1, "10.1.2.3", true},
        {"1;10.1.2.3;01", true, 1, "10.1.2.3", false},  // exactly "1" turns hot update on
        {"1;10.1.2.3", true, 1, "10.1.2.3", false},
        {"Error 404", false, 0, "", false},
        {"2;ERROR;1", false, 0, "", false},  // any case of the word counts
        {"", false, 0, "", false},
        {"127.0.0.1", false, 0, "", false},
        {"x;127.0.0.1;1", false, 0, "", false},
        {"99999999999;127.0.0.1;1", false, 0, "", false},
    };
    for (const auto& c : cases) {
        auto d = Main::ParseDiscovery(c.text);
        // Stops the test on a mismatch, so the result is never read when it holds no value.
        ASSERT_EQ(d.has_value(), c.ok) << c.text;
        if (!d) continue;
        EXPECT_EQ(d->serverType, c.type) << c.text;
        EXPECT_EQ(d->serverIP, c.ip) << c.text;
        EXPECT_EQ(d->isOpenHotFix, c.hotfix) << c.text;
    }
}

// A content server on loopback that answers the discovery path with a fixed status and body.
struct DiscoveryServer : TestSupport::LoopbackHttpServer {
    DiscoveryServer(int status, std::string body)
        : LoopbackHttpServer("/ServerPath/ensaro_3.txt", status, std::move(body)) {}
};

class InitServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::MainThread::Claim();  // the log callback hears the main thread only
        Engine::Debug::SetLogCallback([this](const std::string& message, const std::string&,
                                             Engine::LogType) { log.push_back(message); });
    }
    // `settings`: the text of a settings file read before discovery, if any.
    void Run(const std::string& baseUrl, const std::string& settings = "") {
        BuildSettings::Reset();
        GlobalDefine::Reset();
        if (!settings.empty()) {
            auto path = std::filesystem::temp_directory_path() /
                        ("vantra-discovery-" + std::to_string(::getpid()) + ".ini");
            std::ofstream(path) << settings;
            BuildSettings::LoadFile(path.string());
            std::filesystem::remove(path);
        }
        // Set after the settings file is loaded, so the test server's address wins whatever that
        // file says.
        BuildSettings::SetContentBaseUrl(baseUrl);
        Engine::World world;
        auto& root = Engine::GameObject::Create("Shell");
        auto& main = Engine::GameObject::Create("ScriptRoot", &root).AddComponent<Main>();
        // Called directly and without stepping the world, so only discovery is exercised.
        main.InitServer();
    }
    // The first log line that starts with `prefix`, or "" when none does.
    std::string LineStartingWith(const std::string& prefix) const {
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) return line;
        return "";
    }
    void TearDown() override {
        // The callback holds a pointer to this fixture and must not outlive it.
        Engine::Debug::ClearLogCallback();
        BuildSettings::Reset();
        GlobalDefine::Reset();
        Provider::Clear();
    }
    std::vector<std::string> log;
};

}  // namespace

TEST_F(InitServerTest, AValidDocumentSetsTypeAddressAndHotUpdate) {
    DiscoveryServer server(200, "2;127.0.0.1;0");
    Run(server.url());
    EXPECT_EQ(Provider::GetServerType(), 2);
    EXPECT_EQ(Provider::GetServerIP(), "127.0.0.1");
    // Hot update is on until a document says otherwise, as the failing cases below show, so false
    // here proves that the third field was applied.
    EXPECT_FALSE(Provider::IsOpenHotFix());
}

TEST_F(InitServerTest, AnErrorDocumentLeavesTheAddressEmptyAndHotUpdateAsItWas) {
    DiscoveryServer server(404, "Error 404");
    Run(server.url());
    EXPECT_EQ(Provider::GetServerIP(), "");
    // Type 1 is what remains when discovery fails; the document in this test has no number to
    // offer.
    EXPECT_EQ(Provider::GetServerType(), 1);
    EXPECT_TRUE(Provider::IsOpenHotFix());
}

TEST_F(InitServerTest, AnHttpErrorWithoutTheWordIsAFailedDiscoveryToo) {
    // The body alone would be accepted, with hot update off. An empty address and hot update still
    // on show that the status is checked before the body is used.
    DiscoveryServer server(500, "1;10.0.0.9;0");
    Run(server.url());
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_TRUE(Provider::IsOpenHotFix());
}

TEST_F(InitServerTest, NothingListeningIsAFailedDiscovery) {
    int port;
    {
        // Opened only to be given a free port. When the block ends the server is gone, and the
        // request to that port finds no listener.
        DiscoveryServer closed(200, "");
        port = closed.port;
    }
    Run("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_TRUE(Provider::IsOpenHotFix());
}

TEST_F(InitServerTest, ADrippedAnswerIsAFailedDiscoveryWhenTheWholeTimeIsUp) {
    TestSupport::BoundsHttpServer server;  // a valid document, one byte every 200 ms, 10 s in all
    auto start = std::chrono::steady_clock::now();
    // The limit of one second covers the whole exchange. A limit on the silence between bytes
    // would never fire here, since one arrives every 200 ms.
    Run(server.Url("/drip/"), "[content]\ndiscoveryTimeoutSeconds = 1\n");
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_TRUE(Provider::IsOpenHotFix());
    EXPECT_NE(LineStartingWith("初始化服务器失败......."), "");
    // The failure must be put down to the time limit, not to a refused or broken connection, which
    // would also leave the address empty.
    EXPECT_NE(LineStartingWith("InitServer: ").find("timed out"), std::string::npos)
        << LineStartingWith("InitServer: ");
    EXPECT_LT(took, std::chrono::seconds(5));  // a hang guard, not a speed goal
}

TEST_F(InitServerTest, AnEndlessAnswerIsAFailedDiscoveryAt64KiB) {
    TestSupport::BoundsHttpServer server;
    Run(server.Url("/endless/"), "[content]\ndiscoveryTimeoutSeconds = 30\n");  // only the cap ends it
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_EQ(LineStartingWith("InitServer: "), "InitServer: the body is longer than 65536 bytes");
    EXPECT_NE(LineStartingWith("初始化服务器失败......."), "");
}

TEST_F(InitServerTest, AnAnswerOfExactly64KiBPassesAndOneByteMoreFails) {
    TestSupport::BoundsHttpServer server;
    for (const char* route : {"/sized/", "/chunked/"}) {
        // The two sizes sit on either side of the bound: 65536 bytes are accepted, 65537 are not,
        // whichever route delivers them.
        for (size_t size : {Main::MaxDiscoveryBytes, Main::MaxDiscoveryBytes + 1}) {
            SCOPED_TRACE(route + std::to_string(size));
            // The log gathers lines across runs, so the success line of the accepted size would
            // still be found when the next size fails.
            log.clear();
            Run(server.Url(route + std::to_string(size) + "/"));
            bool passes = size == Main::MaxDiscoveryBytes;
            EXPECT_EQ(Provider::GetServerIP(), passes ? "127.0.0.1" : "");
            EXPECT_EQ(LineStartingWith("初始化服务器完成.......") != "", passes);
        }
    }
}

TEST_F(InitServerTest, TheLoggedAnswerIsCutWithItsSizeAndStaysOneLine) {
    // The length 6 covers a, line feed, b, carriage return, byte 1 and one backslash. They stand
    // in a fourth field, which the parser ignores, so the document stays valid.
    std::string document = "2;127.0.0.1;1;" + std::string("a\nb\r\x01\\", 6) + std::string(300, 'x');
    DiscoveryServer server(200, document);
    Run(server.url());
    ASSERT_EQ(Provider::GetServerIP(), "127.0.0.1");
    // The excerpt keeps 200 bytes of the document, counted before escaping. The fields take 14 and
    // the special bytes 6, which leaves 180 of the 300 x. The size shown at the end is that of the
    // whole document, 320.
    std::string shown = "2;127.0.0.1;1;a\\nb\\r\\x01\\\\" + std::string(200 - 20, 'x');
    EXPECT_EQ(LineStartingWith("cnd....InitServer"),
              "cnd....InitServer" + shown + "\u2026 (" + std::to_string(document.size()) + " bytes)");
}

TEST_F(InitServerTest, AnUnreadableAnswerIsLoggedEscapedWithTheFailure) {
    // The status is 200, so it is the word "Error" that makes this a failure. The line feed is
    // logged as a backslash and an n, so the text after it cannot start a line that looks like the
    // success message.
    DiscoveryServer server(200, "Error\n初始化服务器完成.......forged");
    Run(server.url());
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_EQ(LineStartingWith("InitServer: "),
              "InitServer: not a discovery document: Error\\n初始化服务器完成.......forged");
}
