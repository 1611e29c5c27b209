// The two account-switch restarts: rebuild the Lua game behind the restart screen, or through a full
// hot-update run.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "shell/SwitchAccUIBehavior.h"

class Main;

class AccountSwitchManager : public Engine::Component {
public:
    std::string TypeName() const override { return "AccountSwitchManager"; }
    void Deserialize(const nlohmann::json& fields, Engine::SceneLoadContext& context) override;
    void Serialize(nlohmann::json& fields, Engine::SceneSaveContext& context) const override;

    void SwitchAccount();
    void SwitchHotFixStart();

    Engine::Ref<SwitchAccUIBehavior> ui;

private:
    // Renames, hides and destroys the game's interface root, so a new "UIRoot" is findable at once.
    static void DestroyUIRoot();
    static void DestroyLuaLooper();
    static Main* FindMain();
    Engine::Ref<Main> tempMain;
};
