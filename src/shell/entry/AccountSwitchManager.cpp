// Account-switch flows: tear down the game's interface and restart the Lua state.
#include "shell/entry/AccountSwitchManager.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SceneLoadContext.h"
#include "engine/SceneSaveContext.h"
#include "lua/binding/LuaLooper.h"
#include "resources/IResourcesManager.h"
#include "shell/Provider.h"
#include "shell/entry/Main.h"

// Runs the two account-switch restarts, both of which remove the old interface and Lua looper
// before Main is asked to restart the Lua VM. SwitchAccount keeps the player behind the restart
// screen held in ui, so it needs that reference; SwitchHotFixStart works without it and restarts
// the resource manager first. Only ui is saved with the scene, while tempMain is looked up again
// on each switch.
void AccountSwitchManager::Deserialize(const nlohmann::json& f, Engine::SceneLoadContext& ctx) {
    ctx.ReadComponent(f, "ui", ui);
}
void AccountSwitchManager::Serialize(nlohmann::json& f, Engine::SceneSaveContext& ctx) const {
    ctx.WriteComponent(f, "ui", ui);
}

void AccountSwitchManager::DestroyUIRoot() {
    Engine::GameObject* root = Engine::GameObject::Find("UIRoot");
    if (!root) {
        Engine::Debug::LogWarning("AccountSwitchManager: no UIRoot to tear down");
        return;
    }
    // The new name is set before Destroy, so a lookup of "UIRoot" no longer matches this object
    // even while it still exists.
    root->SetName("uirootDestroyed");
    root->SetActive(false);
    Engine::Object::Destroy(root);
}

void AccountSwitchManager::DestroyLuaLooper() {
    if (Engine::GameObject* scriptRoot = Provider::ScriptRoot())
        if (auto* looper = scriptRoot->GetComponent<Lua::LuaLooper>()) Engine::Object::Destroy(looper);
}

Main* AccountSwitchManager::FindMain() {
    Engine::GameObject* scriptRoot = Engine::GameObject::Find("ScriptRoot");
    return scriptRoot ? scriptRoot->GetComponent<Main>() : nullptr;
}

void AccountSwitchManager::SwitchAccount() {
    // Checked before anything is torn down: without a restart screen the running game stays as it
    // was.
    if (!ui) {
        Engine::Debug::LogError("AccountSwitchManager.SwitchAccount: no restart screen (ui) is set");
        return;
    }
    ui->SetOrientation();
    if (ui->cameraObj) ui->cameraObj->SetActive(true);
    ui->UpdateSliderProgress(0);
    DestroyUIRoot();
    if (Engine::GameObject* canvas = ui->gameObject().parent()) canvas->SetActive(true);
    DestroyLuaLooper();
    tempMain = FindMain();
    if (tempMain) tempMain->RestartLuaVM(ui.get(), false);
}

void AccountSwitchManager::SwitchHotFixStart() {
    DestroyUIRoot();
    DestroyLuaLooper();
    // Comes before the VM restart, so that the hot-update run requested below with true starts
    // after the resource manager's own restart.
    if (IResourcesManager* resMgr = IResourcesManager::Instance()) resMgr->ReStartRelease();
    tempMain = FindMain();
    if (tempMain) tempMain->RestartLuaVM(nullptr, true);
}
