// The resource manager's creation and the script-bundle loading of the Lua bootstrap.
#include "resources/IResourcesManager.h"

#include "engine/Application.h"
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
