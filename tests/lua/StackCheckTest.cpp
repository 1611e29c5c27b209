// The debug-build stack-balance guard: a bound function that leaves the Lua stack unbalanced aborts the run.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "lua/binding/Binding.h"
#include "lua/binding/StackCheck.h"

namespace {

// Pushes two values but reports one result: the trampoline's own check catches it.
int ReturnsFewerThanItPushed(lua_State* L) {
    lua_pushnil(L);
    Lua::Push(L, 1);
    return 1;
}

// Declares one value more and leaves two: its own guard catches it.
int LeavesMoreThanItsGuardAllows(lua_State* L) {
    LUA_STACK_CHECK(L, 1);
    lua_pushnil(L);
    lua_pushnil(L);
    return 2;
}

// Balanced: pops what it pushed, returns what it declares.
int Balanced(lua_State* L) {
    LUA_STACK_CHECK(L, 1);
    lua_pushnil(L);
    lua_pop(L, 1);
    Lua::Push(L, "ok");
    return 1;
}

void RegisterUnbalanced(lua_State* L) {
    Lua::ClassBuilder(L, "Unbalanced")
        .Static("Returns", ReturnsFewerThanItPushed)
        .Static("Guarded", LeavesMoreThanItsGuardAllows)
        .Static("Balanced", Balanced);
}

void RunScript(const char* code) {
    auto state = LuaTest::BoundState({RegisterUnbalanced});
    state->DoString(code);
}

TEST(StackCheckDeathTest, AnUnbalancedBoundFunctionAbortsNamingItself) {
    if (!Lua::kStackChecks) GTEST_SKIP() << "the guard is compiled into debug builds only";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* code;
        const char* message;
    };
    const Case cases[] = {
        {"Unbalanced.Returns()", "Lua stack unbalanced in Unbalanced\\.Returns: top 2, expected 1"},
        {"Unbalanced.Guarded()", "Lua stack unbalanced in LeavesMoreThanItsGuardAllows: top 2, expected 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_DEATH(RunScript(c.code), c.message);
    }
    // The guard stays quiet for a balanced function.
    auto state = LuaTest::BoundState({RegisterUnbalanced});
    EXPECT_EQ(LuaTest::Eval(*state, "return Unbalanced.Balanced()"), "ok");
}

}  // namespace
