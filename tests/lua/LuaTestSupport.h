// Helpers for the Lua bridge tests: engine log capture, a started and bound state, script evaluation.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/MainThread.h"
#include "lua/api/Api.h"
#include "lua/binding/LuaState.h"
#include "lua/binding/Registrars.h"
#include "support/TempDir.h"

namespace LuaTest {

struct LogLine {
    std::string message;
    std::string stackTrace;
    Engine::LogType type;
};

// Records every engine log line while it lives.
class LogCapture {
public:
    LogCapture() {
        Engine::MainThread::Claim();
        Engine::Debug::SetLogCallback(
            [this](const std::string& m, const std::string& t, Engine::LogType type) {
                lines.push_back({m, t, type});
            });
    }
    ~LogCapture() { Engine::Debug::ClearLogCallback(); }
    int Count(const std::string& message) const {
        int n = 0;
        for (auto& l : lines)
            if (l.message == message) ++n;
        return n;
    }
    bool Contains(const std::string& part) const {
        for (auto& l : lines)
            if (l.message.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<LogLine> lines;
};

// A started state bound with the layers below the bridge and then `more`, which become the script API
// of every state the test starts from here on.
inline std::shared_ptr<Lua::LuaState> BoundState(const Lua::Bindings::ScriptApi& more = {}) {
    Lua::Bindings::ScriptApi api = Lua::Api::LowerLayerApi();
    api.insert(api.end(), more.begin(), more.end());
    Lua::Bindings::SetScriptApi(std::move(api));
    auto state = std::make_shared<Lua::LuaState>();
    state->Start();
    Lua::Bindings::BindAll(state->L());
    return state;
}

// Runs `code` as a chunk and returns its first result as text ("nil" when none); a Lua error throws.
inline std::string Eval(Lua::LuaState& state, const std::string& code) {
    lua_State* L = state.L();
    state.DoString("__result = (function() " + code + " end)()");
    lua_getglobal(L, "tostring");
    lua_getglobal(L, "__result");
    lua_call(L, 1, 1);
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
}

// The Lua error message of `code`, or "" when it runs without one.
inline std::string ErrorOf(Lua::LuaState& state, const std::string& code) {
    try {
        state.DoString(code);
    } catch (const Lua::LuaException& e) {
        return e.what();
    }
    return "";
}

using TempDir = TestSupport::TempDir;

}  // namespace LuaTest
