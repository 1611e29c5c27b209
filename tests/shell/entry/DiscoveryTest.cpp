// Server discovery: the document's forms, and the blocking request against a real server on loopback.
#include <gtest/gtest.h>

#include "support/LoopbackHttpServer.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/Provider.h"
#include "shell/entry/Main.h"

namespace {

TEST(DiscoveryDocument, Forms) {
    struct Case {
        std::string text;
        bool ok;
        int type;
        std::string ip;
        bool hotfix;
    };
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
    void Run(const std::string& baseUrl) {
        BuildSettings::Reset();
        GlobalDefine::Reset();
        BuildSettings::SetContentBaseUrl(baseUrl);
        Engine::World world;
        auto& root = Engine::GameObject::Create("Shell");
        auto& main = Engine::GameObject::Create("ScriptRoot", &root).AddComponent<Main>();
        main.InitServer();
    }
    void TearDown() override {
        BuildSettings::Reset();
        GlobalDefine::Reset();
        Provider::Clear();
    }
};

}  // namespace

TEST_F(InitServerTest, AValidDocumentSetsTypeAddressAndHotUpdate) {
    DiscoveryServer server(200, "2;127.0.0.1;0");
    Run(server.url());
    EXPECT_EQ(Provider::GetServerType(), 2);
    EXPECT_EQ(Provider::GetServerIP(), "127.0.0.1");
    EXPECT_FALSE(Provider::IsOpenHotFix());
}

TEST_F(InitServerTest, AnErrorDocumentLeavesTheAddressEmptyAndHotUpdateAsItWas) {
    DiscoveryServer server(404, "Error 404");
    Run(server.url());
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_EQ(Provider::GetServerType(), 1);
    EXPECT_TRUE(Provider::IsOpenHotFix());
}

TEST_F(InitServerTest, AnHttpErrorWithoutTheWordIsAFailedDiscoveryToo) {
    DiscoveryServer server(500, "1;10.0.0.9;0");
    Run(server.url());
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_TRUE(Provider::IsOpenHotFix());
}

TEST_F(InitServerTest, NothingListeningIsAFailedDiscovery) {
    int port;
    {
        DiscoveryServer closed(200, "");
        port = closed.port;
    }
    Run("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(Provider::GetServerIP(), "");
    EXPECT_TRUE(Provider::IsOpenHotFix());
}
