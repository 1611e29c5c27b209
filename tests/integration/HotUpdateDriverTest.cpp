// The driver in this process against a real nginx: a bundle served corrupt once verifies on its second
// transfer, and the pass goes on.
#include <gtest/gtest.h>

#include "hotupdate/DriverFixture.h"
#include "support/NginxServer.h"

using namespace DriverTest;

namespace {

class DriverOverNginx : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        fs::create_directories(root.path / "base");
        nginx = std::make_unique<TestSupport::NginxServer>((root.path / "base").string());
        ASSERT_TRUE(nginx->ok()) << nginx->ErrorLog();
        BuildSettings::SetContentBaseUrl(nginx->Url("/"));
        GlobalDefine::Reset();
    }
    void TearDown() override {
        nginx.reset();
        Driver::TearDown();
    }
    std::unique_ptr<TestSupport::NginxServer> nginx;
};

}  // namespace

TEST_F(DriverOverNginx, ABundleCorruptOnceVerifiesOnTheSecondTransferAndThePassGoesOn) {
    const std::string good = "B2: the bytes the manifest describes";
    Pack({{"lua/b", "B1", "m1"}, {"lua/c", "C1", "m1"}}, {{"ui.bundle", "U1", "m1"}});
    Publish({{"lua/b", good, "m2"}, {"lua/c", "C2", "m2"}}, {{"ui.bundle", "U2", "m2"}});
    const fs::path served = R() / "AssetBundles/Android/lua/b.ab";
    Write(served, "B2: a body cut short");
    // The server is mended as soon as the first transfer is found corrupt.
    Engine::Debug::SetLogCallback([&](const std::string& m, const std::string& t, Engine::LogType type) {
        log.lines.push_back({m, t, type});
        if (m == "CheckFile Failed.....") Write(served, good);
    });

    ASSERT_GT(RunOnce(), 0);

    EXPECT_TRUE(LuaStarted());
    EXPECT_EQ(nginx->CountRequests("/AssetBundles/Android/lua/b.ab"), 2u);
    EXPECT_EQ(nginx->CountRequests("/AssetBundles/Android/lua/c.ab"), 1u);
    EXPECT_EQ(nginx->CountRequests("/AssetBundles/Android/Bundles/ui.bundle"), 1u);
    EXPECT_EQ(log.Count("CheckFile Success....."), 3);
    EXPECT_EQ(Read(fs::path(P()) / "AssetBundles/Android/lua/b.ab"), good);
    EXPECT_EQ(Read(fs::path(P()) / "LuaConfig.xml"), Read(R() / "LuaConfig.xml"));
    EXPECT_FALSE(HotFixManager::downFailed);
}
