// The resource manager's creation and the script-bundle loading of the Lua bootstrap.
#include "resources/IResourcesManager.h"

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/FileElseFetch.h"
#include "shell/BuildSettings.h"
#include "shell/Provider.h"

IResourcesManager* IResourcesManager::_instance = nullptr;
std::string IResourcesManager::_persPath;
std::string IResourcesManager::_streamPath;

IResourcesManager::IResourcesManager() {
    _instance = this;
    ComputePaths();
}

IResourcesManager::~IResourcesManager() {
    if (_instance == this) _instance = nullptr;
}

void IResourcesManager::ComputePaths() {
    const std::string tail = "/AssetBundles/" + Provider::Platform() + "/lua/";
    _streamPath = Engine::Application::streamingAssetsPath() + tail;
    _persPath = Engine::Application::persistentDataPath() + tail;
}

std::unique_ptr<Engine::AssetBundle> IResourcesManager::LoadLuaCode(const std::string& name) {
    if (!_instance) ComputePaths();  // no component yet: the folders as they are now
    std::string bytes = Engine::ReadFileElseFetch(_persPath + name, _streamPath + name).value_or("");
    const unsigned char key = BuildSettings::ScriptXorKey();
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ key);
    return Engine::AssetBundle::LoadFromMemory(std::move(bytes));
}
