// The delegate factory: script functions as engine callbacks, their errors, and their dead states.
#include <gtest/gtest.h>

#include <functional>

#include "LuaTestSupport.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/binding/Delegate.h"

using LuaTest::Eval;

namespace {

// What a widget would keep: callbacks the shell calls later.
std::vector<std::function<void(int, const std::string&)>> g_callbacks;

// RegOnClick is a static, called without an object, so the script's function is argument 1. The
// stored callback outlives the call that registered it.
void RegisterClicker(lua_State* L) {
    Lua::ClassBuilder(L, "Test.Clicker").Static("RegOnClick", [](lua_State* L) {
        g_callbacks.push_back(Lua::DelegateFactory::Create<int, const std::string&>(L, 1));
        return 0;
    });
}

// The callbacks sit in a global list that outlives each test. It is emptied before set-up, and
// again in TearDown while the state is still alive, so no callback refers to an old state.
class Delegates : public ::testing::Test {
protected:
    void SetUp() override {
        g_callbacks.clear();
        state = LuaTest::BoundState();
        // The factory is initialised for this state before a script can register a callback.
        Lua::DelegateFactory::Init(state->L());
        RegisterClicker(state->L());
    }
    void TearDown() override {
        g_callbacks.clear();
        state->Dispose();
    }
    void FireAll(int n, const std::string& s) {
        for (auto& cb : g_callbacks) cb(n, s);
    }
    LuaTest::LogCapture log;
    std::shared_ptr<Lua::LuaState> state;
};

TEST_F(Delegates, ACallbackReceivesItsArguments) {
    Eval(*state, "got = '' Test.Clicker.RegOnClick(function(n, s) got = got .. n .. s end)");
    FireAll(7, "x");
    FireAll(8, "y");
    EXPECT_EQ(Eval(*state, "return got"), "7x8y");
}

TEST_F(Delegates, AFailingCallbackIsLoggedWithItsTracebackAndTheNextOneStillRuns) {
    Eval(*state,
         "after = 0 Test.Clicker.RegOnClick(function() error('click failed') end) "
         "Test.Clicker.RegOnClick(function() after = after + 1 end)");
    // Both callbacks run in one C++ loop. If the first one's error escaped as an exception, the
    // loop would end there and after would stay 0.
    FireAll(1, "");
    EXPECT_EQ(Eval(*state, "return after"), "1");
    ASSERT_FALSE(log.lines.empty());
    const auto& line = log.lines.back();
    EXPECT_EQ(line.type, Engine::LogType::Error);
    EXPECT_NE(line.message.find("click failed"), std::string::npos);
    EXPECT_NE(line.stackTrace.find("stack traceback"), std::string::npos);
}

TEST_F(Delegates, ACallbackOfADisposedStateDoesNothing) {
    Eval(*state, "Test.Clicker.RegOnClick(function() error('must not run') end)");
    // The callback stays in the list and is still called. It has to notice that its state is gone
    // and return without running the function or logging a line.
    state->Dispose();
    size_t before = log.lines.size();
    FireAll(1, "");
    EXPECT_EQ(log.lines.size(), before);
}

TEST_F(Delegates, NilGivesACallbackThatDoesNothingAndAnotherValueIsMisuse) {
    Eval(*state, "Test.Clicker.RegOnClick(nil)");
    // Nil must still give a callable object, since calling an empty std::function throws
    // std::bad_function_call.
    FireAll(1, "");
    EXPECT_NE(LuaTest::ErrorOf(*state, "Test.Clicker.RegOnClick(42)").find("function expected, got number"),
              std::string::npos);
}

TEST_F(Delegates, EngineObjectsReachTheCallbackAsObjects) {
    // The fixture has no world, so this test makes its own to hold the object.
    Engine::World world;
    auto& go = Engine::GameObject::Create("Clicked");
    Lua::LuaFunction f;
    Eval(*state, "function onObject(o) seen = o.name end");
    lua_getglobal(state->L(), "onObject");
    // The LuaFunction keeps its own hold on the function, so it can still be called after the pop
    // below has removed the value from the stack.
    f = Lua::LuaFunction::At(state->L(), -1);
    lua_pop(state->L(), 1);
    Lua::DelegateFactory::Create<Engine::GameObject*>(f)(&go);
    EXPECT_EQ(Eval(*state, "return seen"), "Clicked");
}

}  // namespace
