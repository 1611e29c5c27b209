// The host platform's unpack notifications arrive by name on Main's object and act once per process;
// later ones only count.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Message.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "shell/GlobalDefine.h"
#include "shell/Provider.h"
#include "shell/entry/Main.h"

namespace fs = std::filesystem;

TEST(Unpack, EachNotificationByNameStartsOneRunAndWritesThePreferenceOnce) {
    fs::path dir = fs::temp_directory_path() / ("vantra-unpack-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Hot update off (editor): each run starts the Lua bootstrap, which waits a frame: one task each.
    Engine::Application::Configure(dir.string(), (dir / "S").string(), dir.string(),
                                   Engine::RuntimePlatform::Android, true);
    Engine::PlayerPrefs::Reload();
    GlobalDefine::Reset();
    {
        Engine::World world;
        auto& root = Engine::GameObject::Create("Shell");
        auto& scriptRoot = Engine::GameObject::Create("ScriptRoot", &root);
        auto& main = scriptRoot.AddComponent<Main>();
        Provider::Provide(&scriptRoot, nullptr, nullptr, &main, nullptr);

        // As the native layer sends them: to the object found by name, the argument a string.
        auto send = [](const std::string& operation) {
            return Engine::SendMessage(Engine::GameObject::Find("ScriptRoot"), operation, std::string());
        };
        size_t before = world.Tasks().Count();
        EXPECT_TRUE(send("UnZipFinish"));
        size_t afterFirst = world.Tasks().Count();
        EXPECT_GT(afterFirst, before);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("ingame", 0), 1);
        Engine::PlayerPrefs::DeleteKey("ingame");
        EXPECT_TRUE(send("UnZipFinish"));
        EXPECT_EQ(world.Tasks().Count(), afterFirst);
        EXPECT_FALSE(Engine::PlayerPrefs::HasKey("ingame"));
        EXPECT_EQ(Main::finishJS, 2);

        EXPECT_FALSE(GlobalDefine::isDownAll());
        EXPECT_TRUE(send("UnzipError"));
        size_t afterError = world.Tasks().Count();
        EXPECT_GT(afterError, afterFirst);
        EXPECT_TRUE(GlobalDefine::isDownAll());
        EXPECT_TRUE(send("UnzipError"));
        EXPECT_EQ(world.Tasks().Count(), afterError);
        EXPECT_EQ(Main::errorJS, 2);
        world.Tasks().StopAll();
    }
    Provider::Clear();
    GlobalDefine::Reset();
    Engine::Application::Configure("p", "s", "d", Engine::RuntimePlatform::Android, false);
    fs::remove_all(dir);
}
