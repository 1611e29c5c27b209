// The resource manager component on "IResMgr": for now, what the Lua bootstrap needs (the script bundles).
#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"

namespace Engine {
class AssetBundle;
}

class IResourcesManager : public Engine::Component {
public:
    IResourcesManager();
    ~IResourcesManager() override;
    std::string TypeName() const override { return "IResourcesManager"; }

    // The component, set when it is created; null when none exists.
    static IResourcesManager* Instance() { return _instance; }

    // A script bundle by file name ("ui/login.lua.bytes.ab"): read from persPath when the file exists
    // there, else fetched from streamPath; every byte XORed with the build's script key; opened as an
    // asset bundle from memory. Nothing when missing from both folders or not a bundle.
    static std::unique_ptr<Engine::AssetBundle> LoadLuaCode(const std::string& name);

    // P/AssetBundles/{platform}/lua/ and S/AssetBundles/{platform}/lua/, as of the last creation.
    static const std::string& persPath() { return _persPath; }
    static const std::string& streamPath() { return _streamPath; }

private:
    static void ComputePaths();
    static IResourcesManager* _instance;
    static std::string _persPath;
    static std::string _streamPath;
};
