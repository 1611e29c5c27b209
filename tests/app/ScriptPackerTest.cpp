// The script packer writes what the device's loader reads: file names, manifest keys, the XOR step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/pack/ScriptPacker.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/FileRead.h"
#include "engine/World.h"
#include "resources/IResourcesManager.h"
#include "shell/BuildSettings.h"

namespace fs = std::filesystem;

TEST(ScriptPacker, BundlesOpenThroughTheDeviceLoaderWithTheBuildKey) {
    fs::path root = fs::temp_directory_path() / ("vantra-pack-" + std::to_string(::getpid()));
    // An ASSERT that fails returns before the clean-up at the end, so a folder left under a reused
    // process id is cleared first.
    fs::remove_all(root);
    fs::create_directories(root / "src" / "UI");
    std::ofstream(root / "src" / "Init.lua") << "print('init')";
    std::ofstream(root / "src" / "UI" / "Login.lua") << "return 'login'";
    std::ofstream(root / "src" / "UI" / "notes.txt") << "not a script";

    // The key 90 has to equal scriptXorKey in key.ini below, because the loader takes its key from
    // the settings. Only the two .lua files count; notes.txt is skipped.
    auto packed = App::PackScripts((root / "src").string(), (root / "S").string(), "Android", 90);
    ASSERT_EQ(packed.size(), 2u);
    EXPECT_EQ(packed[0].key, "Init");
    EXPECT_EQ(packed[0].fileName, "init.lua.bytes.ab");
    EXPECT_EQ(packed[1].key, "UI/Login");
    // Manifest keys keep the case of the source path while file names are lowered: UI/Login
    // becomes ui/login.lua.bytes.ab. The asset inside the bundle is still asked for as
    // Login.lua.bytes.
    EXPECT_EQ(packed[1].fileName, "ui/login.lua.bytes.ab");
    EXPECT_EQ(Engine::ReadWholeFile((root / "S" / "AssetBundles" / "LuaManifest.txt").string()),
              "Init\nUI/Login\n");

    // The bytes on disk are not a bundle until the build's key is applied again.
    auto rawBytes = Engine::ReadWholeFile(
        (root / "S" / "AssetBundles" / "Android" / "lua" / "ui" / "login.lua.bytes.ab").string());
    ASSERT_TRUE(rawBytes);
    EXPECT_EQ(Engine::AssetBundle::LoadFromMemory(*rawBytes), nullptr);

    BuildSettings::Reset();
    fs::path iniPath = root / "key.ini";
    std::ofstream(iniPath) << "[credentials]\nscriptXorKey = 90\n";
    BuildSettings::LoadFile(iniPath.string());
    // The second path is the packer's output folder, which is how the loader finds the bundles
    // just written. Nothing in this test writes to P.
    Engine::Application::Configure((root / "P").string(), (root / "S").string(), root.string(),
                                   Engine::RuntimePlatform::Android, false);
    Engine::World world;
    auto bundle = IResourcesManager::LoadLuaCode("ui/login.lua.bytes.ab");
    ASSERT_NE(bundle, nullptr);
    auto asset = bundle->LoadAsset("Login.lua.bytes");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->text(), "return 'login'");
    BuildSettings::Reset();
    fs::remove_all(root);
}
