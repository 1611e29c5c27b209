// The callback bridge: Init's libraries and entry file, the 37 globals, argument lists and the error policy.
#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "LuaTestSupport.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/EditorScripts.h"
#include "lua/LuaCaller.h"
#include "lua/binding/Binding.h"
#include "lua/binding/Registrars.h"
#include "shell/Provider.h"

using LuaTest::Eval;

namespace {

// Stands in for the entry component: forwards every frame to "_G.Update".
struct Forwarder : Engine::Component {
    std::string TypeName() const override { return "Forwarder"; }
    void Update() override { LuaCaller::Instance().CallGameUpdate(); }
};

// Stands in for a bound method like GameSession:Update(): it reports a state change to the bridge while it
// is itself on the Lua stack, then returns a value of its own.
int RelayStateChange(lua_State* L) {
    // Goes back into Lua while this function's own frame is still active, and the script function
    // it reaches may fail.
    LuaCaller::Instance().CallGameSessionStateChanged(3);
    // Pushed after the nested call, so the result is right only if that call left this frame's
    // stack balanced.
    Lua::Push(L, "relayed");
    return 1;
}

void RegisterRelay(lua_State* L) {
    Lua::ClassBuilder(L, "Relay").Static("Forward", RelayStateChange);
}

class Caller : public ::testing::Test {
protected:
    // The script root is handed to the provider and the script folder is enabled before a test
    // calls Init, which needs both the root and Init.lua.
    void SetUp() override {
        root = &Engine::GameObject::Create("ScriptRoot");
        Provider::Provide(root, nullptr, nullptr, nullptr, nullptr);
        Lua::EnableEditorScripts(scripts.path.string());
    }
    // `state` is null in the test that passes no state, and has already been disposed in the one
    // that disposes it itself, so Dispose may run twice. The provider is cleared because it would
    // otherwise keep the root beyond the life of `world`.
    void TearDown() override {
        if (state) state->Dispose();
        Lua::DisableEditorScripts();
        Provider::Clear();
    }
    // A started state, bound with the lower layers and `more`, handed to LuaCaller.Init with `init` as
    // "Init.lua".
    void InitWith(const std::string& init, const Lua::Bindings::ScriptApi& more = {}) {
        // Init runs this script, so it has to be on disk before the call.
        scripts.Write("Init.lua", init);
        state = LuaTest::BoundState(more);
        LuaCaller::Instance().Init(state);
    }
    // Goes through Lua's own tostring so that nil, booleans and numbers all come back as text. The
    // result is copied before the pop, since Lua may free the string once it has left the stack.
    std::string Global(const char* name) {
        lua_getglobal(state->L(), "tostring");
        lua_getglobal(state->L(), name);
        lua_call(state->L(), 1, 1);
        std::string s = lua_tostring(state->L(), -1);
        lua_pop(state->L(), 1);
        return s;
    }
    // Declared first, so it claims the main thread before the world is built and is destroyed
    // after the other members, still recording while they go.
    LuaTest::LogCapture log;
    LuaTest::TempDir scripts;
    Engine::World world;
    Engine::GameObject* root = nullptr;
    std::shared_ptr<Lua::LuaState> state;
};

TEST_F(Caller, ScriptsDefiningOnlyStartAndUpdateGetBothAndThirtyFiveMissLines) {
    root->AddComponent<Forwarder>();
    InitWith(
        "starts, updates = 0, 0\n"
        "function Start() starts = starts + 1 end\n"
        "function Update() updates = updates + 1 end\n");

    std::set<std::string> missed;
    // A set drops repeated lines, so the comparison below proves which names were reported but not
    // how often; the Count check covers that for one name.
    for (auto& line : log.lines)
        if (line.message.rfind("Lua function ", 0) == 0) missed.insert(line.message);
    std::set<std::string> expected;
    // The expected names come from the binding table itself, and the fixed number 35 makes a
    // change in the table's size show up here.
    for (const auto& b : LuaCaller::kBindings)
        if (std::string(b.name) != "_G.Start" && std::string(b.name) != "_G.Update")
            expected.insert(std::string("Lua function ") + b.name + " not exists");
    EXPECT_EQ(expected.size(), 35u);
    EXPECT_EQ(missed, expected);
    EXPECT_EQ(log.Count("Lua function _G.xiao7loginoutSuccess not exists"), 1);

    LuaCaller::Instance().CallGameStart();
    // Each step updates the Forwarder, which calls the script's Update once, so five steps give
    // five updates. Start runs only through the explicit call above.
    for (int i = 0; i < 5; ++i) world.Step(0.02);
    EXPECT_EQ(Global("starts"), "1");
    EXPECT_EQ(Global("updates"), "5");
    // Every other call is a no-op.
    LuaCaller::Instance().CallGameLateUpdate();
    LuaCaller::Instance().CallQuickPayFailed("x");
}

TEST_F(Caller, AStartThatHoldsATableIsMissing) {
    // The global exists but is not a function, so it must be treated like a missing one.
    InitWith("Start = {}");
    EXPECT_EQ(log.Count("Lua function _G.Start not exists"), 1);
    LuaCaller::Instance().CallGameStart();  // nothing to call, nothing raised
}

TEST_F(Caller, ArgumentsReachLuaInOrderWithTheirKinds) {
    // `record` counts its arguments with select('#'), so a nil argument is still noted; the length
    // of a table of the arguments could miss it.
    InitWith(
        "seen = {}\n"
        "local function record(...) local out = {} for i = 1, select('#', ...) do\n"
        "  local v = select(i, ...) out[i] = type(v) .. ':' .. tostring(v) end\n"
        "  seen[#seen + 1] = table.concat(out, ',') end\n"
        "onLoginSuccess = record OnSessionStateChanged = record OnApplicationPause = record\n"
        "onLoginFailed = record LoginSuccess = record\n");
    auto& caller = LuaCaller::Instance();
    // The empty last argument must arrive as an empty string, in contrast to the null string
    // further down, which becomes nil.
    caller.CallQuickLoginSuccess("10086", "Ann Lee", "");
    caller.CallGameSessionStateChanged(1);  // CONNECTED
    caller.CallGameOnPause(true);
    caller.CallQuickLoginFailed(std::nullopt);  // a null string reaches Lua as nil
    caller.CallLoginSuccess("tok");
    EXPECT_EQ(Eval(*state, "return table.concat(seen, '|')"),
              "string:10086,string:Ann Lee,string:|number:1|boolean:true|nil:nil|string:tok");
}

TEST_F(Caller, AfterTheStateIsDisposedCallsDoNothing) {
    InitWith("function Update() error('must not run') end");
    state->Dispose();
    // Comparing the number of log lines catches both a script that still runs, since its error
    // would be logged, and a bridge that complains about the disposed state.
    size_t before = log.lines.size();
    LuaCaller::Instance().CallGameUpdate();
    EXPECT_EQ(log.lines.size(), before);
}

// `state` is never set here, which is why TearDown checks it before disposing.
TEST_F(Caller, AMissingStateIsRejected) {
    try {
        LuaCaller::Instance().Init(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "LuaState cannot be null.");
    }
}

TEST_F(Caller, AnErrorInInitLuaPropagatesAndLeavesTheGlobalsUnbound) {
    // Start is defined before the error, so the global does exist. That shows the bridge binds
    // only after the whole script has run, not that the function was missing. InitWith is not used
    // because the exception has to be caught around Init alone.
    scripts.Write("Init.lua", "function Start() started = true end\nerror('broken init')\n");
    state = LuaTest::BoundState();
    try {
        LuaCaller::Instance().Init(state);
        FAIL() << "no error";
    } catch (const Lua::LuaException& e) {
        EXPECT_NE(std::string(e.what()).find("broken init"), std::string::npos);
        EXPECT_NE(e.traceback.find("stack traceback"), std::string::npos);
    }
    // The search for the globals was never reached, so no missing names were reported.
    EXPECT_FALSE(log.Contains("not exists"));
    LuaCaller::Instance().CallGameStart();
    EXPECT_EQ(Global("started"), "nil");
}

TEST_F(Caller, AnErrorInAForwardedCallIsLoggedWithItsTracebackAndTheNextCallRuns) {
    // The counter goes up before the error, so a count of 2 shows that both calls entered the
    // function and that the first failure did not unbind it.
    InitWith(
        "calls = 0\nfunction Update() calls = calls + 1 if calls == 1 then error('first frame fails') end "
        "end");
    LuaCaller::Instance().CallGameUpdate();
    LuaCaller::Instance().CallGameUpdate();
    EXPECT_EQ(Global("calls"), "2");
    bool logged = false;
    for (auto& l : log.lines)
        if (l.type == Engine::LogType::Error && l.message.find("first frame fails") != std::string::npos) {
            logged = true;
            EXPECT_NE(l.message.find("Init.lua:2:"), std::string::npos) << l.message;
            EXPECT_NE(l.stackTrace.find("stack traceback"), std::string::npos);
            EXPECT_NE(l.stackTrace.find("Init.lua:2"), std::string::npos) << l.stackTrace;
        }
    EXPECT_TRUE(logged);
}

// The traceback handler of a forwarded call must not be taken from the stack slots of the bound function
// that made it (its first argument, or nothing at all).
TEST_F(Caller, AForwardedCallFailingInsideABoundFunctionIsLoggedWithItsMessageAndTraceback) {
    // Each entry gives the bound function a different stack or caller. The last two use select to
    // drop the leading status and return only "relayed"; the coroutine case also makes the bound
    // function run on a thread other than the main one.
    const char* const calls[] = {
        "Relay.Forward()",                  // no arguments: the bound function's frame is empty
        "Relay.Forward(7)",                 // a number where a handler would stand
        "Relay.Forward({}, 'x', 2)",        // several arguments
        "select(2, pcall(Relay.Forward))",  // under the script's own protected call
        "select(2, coroutine.resume(coroutine.create(function() return Relay.Forward(1) end)))",
    };
    InitWith(
        "states = 0\n"
        "function OnSessionStateChanged(s) states = states + 1 error('state ' .. s .. ' refused') end\n"
        "function Update() updates = (updates or 0) + 1 end\n",
        {RegisterRelay});
    lua_State* L = state->L();
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // Cleared on every round so that exactly one line per call can be required.
        log.lines.clear();
        int top = lua_gettop(L);
        // The script's error stops at the bridge: the bound function goes on and its own result
        // still reaches the script.
        EXPECT_EQ(Eval(*state, std::string("return ") + call), "relayed");
        EXPECT_EQ(lua_gettop(L), top);
        // Fatal on purpose, as the next line reads the first element.
        ASSERT_EQ(log.lines.size(), 1u);
        const LuaTest::LogLine& line = log.lines[0];
        EXPECT_EQ(line.type, Engine::LogType::Error);
        EXPECT_NE(line.message.find("Init.lua:2: state 3 refused"), std::string::npos) << line.message;
        EXPECT_NE(line.stackTrace.find("stack traceback"), std::string::npos) << line.stackTrace;
        EXPECT_NE(line.stackTrace.find("Init.lua:2"), std::string::npos) << line.stackTrace;
    }
    // The handler counts before it fails, so this proves that it was reached in every one of the
    // five cases.
    EXPECT_EQ(Global("states"), std::to_string(std::size(calls)));
    // The calls from the outermost level still run.
    LuaCaller::Instance().CallGameUpdate();
    LuaCaller::Instance().CallGameUpdate();
    EXPECT_EQ(Global("updates"), "2");
}

TEST_F(Caller, InitOpensPbAndBothJsonModules) {
    // The same bad text is handled in two ways: the safe module returns nil and a message, while
    // the plain one raises an error, which pcall turns into false.
    InitWith(
        "local json, safe, pb = require 'cjson', require 'cjson.safe', require 'pb'\n"
        "decoded, message = safe.decode('{bad json')\n"
        "strictOk = pcall(json.decode, '{bad json')\n"
        "encoded = json.encode({ a = 1 })\n"
        "hasPb = type(pb.encode) == 'function' and type(pb.decode) == 'function'\n");
    EXPECT_EQ(Global("decoded"), "nil");
    EXPECT_NE(Global("message").find("Expected"), std::string::npos) << Global("message");
    EXPECT_EQ(Global("strictOk"), "false");
    EXPECT_EQ(Global("encoded"), "{\"a\":1}");
    EXPECT_EQ(Global("hasPb"), "true");
}

TEST_F(Caller, RequireFindsModulesOfTheEditorFolderByPath) {
    // Written before InitWith because Init.lua requires the module while it runs. The dot in
    // 'ui.login' stands for a folder separator.
    scripts.Write("ui/login.lua", "return { title = 'Login' }");
    InitWith(
        "title = require('ui.login').title\n"
        "missingOk, missingError = pcall(require, 'ui.nothing')\n");
    EXPECT_EQ(Global("title"), "Login");
    EXPECT_EQ(Global("missingOk"), "false");
    EXPECT_NE(Global("missingError").find("no script 'ui/nothing'"), std::string::npos);
}

TEST_F(Caller, ThePerFrameDriverRunsTheScriptsFrameEventsOnTheScriptRoot) {
    // `h` is removed in the second late update, after that frame's update has already counted, so
    // ticks stops at 2 while late goes on to 4. The second handler gets its own table as `self`
    // and fails on its second call only.
    InitWith(
        "ticks, late, fixed = 0, 0, 0\n"
        "local h = FrameEvents.OnUpdate(function(dt) ticks = ticks + 1 end)\n"
        "FrameEvents.OnUpdate(function(self, dt) self.n = self.n + 1 if self.n == 2 then error('once') end "
        "end,"
        " { n = 0 })\n"
        "FrameEvents.OnLateUpdate(function() late = late + 1 if late == 2 then FrameEvents.Remove(h) end "
        "end)\n"
        "FrameEvents.OnFixedUpdate(function(dt) fixed = fixed + dt end)\n");
    // The test adds no looper itself; Init has to attach it to the script root.
    ASSERT_NE(root->GetComponent<Lua::LuaLooper>(), nullptr);
    for (int i = 0; i < 4; ++i) world.Step(0.02);
    EXPECT_EQ(Global("ticks"), "2");  // removed after the second frame's after-frame update
    EXPECT_EQ(Global("late"), "4");
    // Four steps of 0.02 add up to 0.08; scaling and rounding hide the floating-point error.
    EXPECT_EQ(Eval(*state, "return math.floor(fixed * 100 + 0.5)"), "8");
    EXPECT_TRUE(log.Contains("once"));  // the failing handler was logged, the others went on
}

}  // namespace
