// The restart task of an account switch: dispose, then a new hot-update run or a rebuilt state.
#include "engine/GameObject.h"
#include "lua/LuaCaller.h"
#include "lua/LuaComponent.h"
#include "lua/binding/Delegate.h"
#include "lua/binding/Registrars.h"
#include "shell/IMain.h"
#include "shell/SwitchAccUIBehavior.h"

// Rebuilds the Lua state in steps spread over frames and reports progress to the screen after each
// one. The old state is disposed first; with isHotfix the task ends there, after RestartHotfix on
// the IMain component of "ScriptRoot". Otherwise the bundles go in before Start, and bindings and
// delegates before InitCaller and the game's start call.
Engine::Task LuaComponent::ReLuaVM(SwitchAccUIBehavior* screen, bool isHotfix) {
    Engine::Ref<SwitchAccUIBehavior> ui(screen);
    auto slider = [&ui](float value) {
        if (ui) ui->UpdateSliderProgress(value);
    };
    co_await Engine::WaitForSeconds{1};

    if (_luaState) _luaState->Dispose();
    if (isHotfix) {
        Engine::GameObject* root = Engine::GameObject::Find("ScriptRoot");
        if (IMain* main = root ? root->GetComponent<IMain>() : nullptr) main->RestartHotfix();
        co_return;
    }
    slider(0.1f);
    co_await Engine::NextFrame{};

    _luaState = std::make_shared<Lua::LuaState>();
    slider(0.2f);
    co_await Engine::NextFrame{};

    LoadLuaAssetBundles();
    slider(0.3f);
    co_await Engine::NextFrame{};

    _luaState->Start();
    slider(0.4f);
    co_await Engine::NextFrame{};

    Lua::Bindings::BindAll(_luaState->L());
    slider(0.6f);
    co_await Engine::NextFrame{};

    Lua::DelegateFactory::Init(_luaState->L());
    slider(0.8f);
    co_await Engine::NextFrame{};

    // On failure the bar stays at 0.8, CallGameStart is skipped and the screen's camera object is
    // not switched off.
    if (!InitCaller(_luaState)) co_return;
    slider(1.0f);
    co_await Engine::NextFrame{};

    LuaCaller::Instance().CallGameStart();
    if (ui && ui->cameraObj) ui->cameraObj->SetActive(false);
}
