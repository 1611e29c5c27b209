// The installed driver of the immediate-mode interface pass.
#include "engine/GuiPass.h"

#include <utility>

namespace Engine {
namespace {
struct State {
    GuiPass::Driver driver;
    bool installed = false;
    bool running = false;
};
State& S() {
    static State state;  // main thread only, like the scene the pass draws
    return state;
}
}  // namespace

void GuiPass::Install(Driver driver) {
    S().driver = std::move(driver);
    S().installed = true;
}

void GuiPass::Uninstall() {
    S().driver = {};
    S().installed = false;
    S().running = false;
}

bool GuiPass::Installed() {
    return S().installed;
}

void GuiPass::Begin(double dt) {
    if (!S().installed) return;
    S().running = true;
    if (S().driver.begin) S().driver.begin(dt);
}

void GuiPass::End() {
    if (!S().running) return;
    S().running = false;
    if (S().driver.end) S().driver.end();
}

void GuiPass::Idle() {
    if (S().installed && S().driver.idle) S().driver.idle();
}

bool GuiPass::Running() {
    return S().running;
}

}  // namespace Engine
