// Main and the analytics client: the start-up starts it only when the app id is not "0"; pausing and
// resuming reach the client directly whatever the app id; quitting lets it keep what it has not sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/Provider.h"
#include "shell/entry/Main.h"
#include "support/RecordingTapDB.h"

namespace fs = std::filesystem;

namespace {

using RecordingClient = TestSupport::RecordingTapDB;

class MainAnalyticsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantra-main-analytics-" + std::to_string(::getpid()));
        Engine::Application::Configure((dir / "P").string(), (dir / "S").string(), dir.string(),
                                       Engine::RuntimePlatform::Android, true);
        BuildSettings::Reset();
        GlobalDefine::Reset();
        BuildSettings::SetTapDBAppId(GetParam());
        BuildSettings::SetGameVersion("3.2.1");
        // Discovery fails at once: nothing listens on port 9.
        BuildSettings::SetContentBaseUrl("http://127.0.0.1:9/");
        Sdk::SetTapDBForTests(&client);
    }
    void TearDown() override {
        Sdk::SetTapDBForTests(nullptr);
        Provider::Clear();
        BuildSettings::Reset();
        GlobalDefine::Reset();
        Engine::Application::Configure("p", "s", "d", Engine::RuntimePlatform::Android, false);
        fs::remove_all(dir);
    }
    RecordingClient client;
    fs::path dir;
};

}  // namespace

TEST_P(MainAnalyticsTest, StartUpStartsAnalyticsUnlessTheAppIdIsZeroAndPauseAndResumeAlwaysReachTheClient) {
    const bool on = GetParam() != "0";
    Engine::World world;
    auto& root = Engine::GameObject::Create("Shell");
    Engine::GameObject::Create("ScriptRoot", &root).AddComponent<Main>();
    world.Step(1.0 / 60);  // the start-up step runs before the first frame
    std::vector<std::string> expected;
    if (on) expected.push_back("onStart " + GetParam() + " " + BuildSettings::Channel() + " 3.2.1 true");
    EXPECT_EQ(client.calls, expected);

    world.SendPause(true);
    world.SendPause(false);
    world.SendQuit();
    expected.insert(expected.end(), {"onStop", "onResume", "onQuit"});
    EXPECT_EQ(client.calls, expected);
    world.Tasks().StopAll();
}

INSTANTIATE_TEST_SUITE_P(AppIds, MainAnalyticsTest, ::testing::Values("k3v9q2", "0"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param == "0" ? std::string("AppIdZero") : std::string("AppIdSet");
                         });
