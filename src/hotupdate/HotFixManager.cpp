// Driver construction and the first steps of a run: screen reset, and the hand-over to the Lua bootstrap
// when hot update is off for this run.
#include "hotupdate/HotFixManager.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Message.h"
#include "hotupdate/IMD5.h"
#include "lua/LuaComponent.h"
#include "shell/BuildSettings.h"
#include "shell/GlobalDefine.h"
#include "shell/IMain.h"
#include "shell/Provider.h"

IMain* HotFixManager::main = nullptr;
std::unique_ptr<LuaComponent> HotFixManager::_luaComponent;
std::string HotFixManager::_platform;
Engine::Ref<Engine::GameObject> HotFixManager::hotFixUI;
int HotFixManager::changedItemCount = 0;
double HotFixManager::updateSize = 0;
int HotFixManager::m_downLoadCount = 0;
bool HotFixManager::isShowDown = true;
bool HotFixManager::downFailed = false;

HotFixManager::HotFixManager(IMain& mainclass) {
    GlobalDefine::ABSuffix();  // the first touch derives the content-server URLs from the build values
    main = &mainclass;
    _luaComponent = std::make_unique<LuaComponent>(mainclass);
    _platform = Provider::Platform();
    hotFixUI = nullptr;
    if (Engine::GameObject* canvas = Engine::GameObject::Find("HotFixCanvas"))
        if (Engine::Transform* ui = canvas->transform().Find("HotFixUI")) {
            hotFixUI = &ui->gameObject();
            // Stretch the screen over its canvas.
            ui->localPosition = Engine::Vector3::zero();
            ui->localScale = Engine::Vector3::one();
            if (auto* rect = ui->gameObject().rectTransform()) {
                rect->SetOffsetMin({0, 0});
                rect->SetOffsetMax({0, 0});
            }
        }
    m_downLoadCount = 0;
}

HotFixManager::~HotFixManager() = default;

void HotFixManager::InitHotfix() {
    changedItemCount = 0;
    m_downLoadCount = 0;
    isShowDown = true;
    downFailed = false;
}

bool HotFixManager::CheckFile(const std::string& filePath, const XmlClass& entry) {
    std::string digest = IMD5::GetFileMD5(filePath);
    // An unreadable file has no digest; it must not pass against an entry whose digest is empty.
    return !digest.empty() && digest == entry.abMD5;
}

namespace {
void Screen(const std::string& operation, const Engine::MessageArg& arg, bool optional) {
    Engine::SendMessage(HotFixManager::hotFixUI.get(), operation, arg,
                        optional ? Engine::SendMessageOptions::DontRequireReceiver
                                 : Engine::SendMessageOptions::RequireReceiver);
}
}  // namespace

Engine::Task HotFixManager::HotFixStart() {
    Screen("UpdateLabelProgress", std::string("游戏初始化"), false);
    Screen("SetProgressPrecent", 0.0, true);
    InitHotfix();
    Screen("SetProgressPrecent", 0.2, true);
    auto platform = Engine::Application::platform();
    bool windowsPlayer = platform == Engine::RuntimePlatform::WindowsPlayer;
    if (Engine::Application::isEditor() || windowsPlayer || !BuildSettings::GetIsOpenHotFix()) {
        main->AsComponent().StartCoroutine(_luaComponent->LoadStart());
        co_return;
    }
    // The manifest comparison and download pass are not part of this build yet: the run stops here
    // and nothing is started, as after a failed run.
    Engine::Debug::LogError("hot update is switched on for this run, but this build has no download pass");
    co_return;
}
