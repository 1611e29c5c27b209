// A stand-in for the entry component (IMain) for the suites below the entry: it hosts the tasks, counts
// hot-update restarts and may switch the hot update off.
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "shell/BuildSettings.h"
#include "shell/IMain.h"

namespace TestSupport {

struct FakeMain : Engine::Component, IMain, BuildSettings {
    std::string TypeName() const override { return "FakeMain"; }
    Engine::Component& AsComponent() override { return *this; }
    void InitServer() override {}
    void CoroutineHotFixStart() override {}
    void RestartHotfix() override { ++hotfixRestarts; }
    Engine::GameObject* HotFixUI() const override { return nullptr; }
    static void OpenHotFix(bool on) { SetIsOpenHotFix(on); }
    int hotfixRestarts = 0;
};

}  // namespace TestSupport
