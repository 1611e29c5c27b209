// The entry component: builds the hot-update driver and the Lua bootstrap, runs start-up and server
// discovery, forwards frame and application events to the scripts, and hosts the shell's tasks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "shell/BuildSettings.h"
#include "shell/IMain.h"

class HotFixManager;
class LuaComponent;
class SwitchAccUIBehavior;

struct addrinfo;

class Main : public Engine::Component, public IMain, public BuildSettings {
public:
    Main();  // registers the operations the host's native layer sends by name
    ~Main() override;
    std::string TypeName() const override { return "Main"; }
    void Awake() override;  // creation step
    void Start() override;  // start-up step, before the first frame
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool pauseStatus) override;
    void OnApplicationQuit() override;

    Engine::Component& AsComponent() override { return *this; }
    Engine::GameObject* HotFixUI() const override { return hotFixUI.get(); }
    void InitServer() override;
    void CoroutineHotFixStart() override;
    void RestartHotfix() override;
    void RestartLuaVM(SwitchAccUIBehavior* ui, bool isHotfix);

    // Notifications of the host platform's unpack step; each acts on its first call only. The native
    // layer sends them to this component's object as the messages "UnZipFinish" and "UnzipError".
    static void UnZipFinish();
    static void UnzipError();
    // The text of the last IPv4 address of a resolver answer, or nothing when it holds none.
    static std::optional<std::string> LastIPv4Address(const addrinfo* list);

    // A longer discovery answer is a failed discovery (a real document is a few dozen bytes).
    static constexpr uint64_t MaxDiscoveryBytes = 64 * 1024;
    struct Discovery {
        int serverType;
        std::string serverIP;
        bool isOpenHotFix;
    };
    // The discovery document's three ";"-separated fields, or nothing for a failed discovery: a text
    // containing "error" in any case, an empty text, one without ";" or with a non-numeric first field.
    static std::optional<Discovery> ParseDiscovery(const std::string& text);

    Engine::Ref<Engine::GameObject> hotFixUI;
    static int finishJS;
    static int errorJS;
    static std::unique_ptr<HotFixManager> hxManager;
    static std::unique_ptr<LuaComponent> _luaComponent;

private:
    // Sets mineIp from the host's own name; reached only by name, as the message "GetMineAddress".
    void GetMineAddress();
};

// An empty component with no fields and no behaviour.
class MonoStub : public Engine::Component {
public:
    std::string TypeName() const override { return "MonoStub"; }
};
