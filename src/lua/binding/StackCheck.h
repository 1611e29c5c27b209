// Debug-build guard that a scope leaves the Lua stack as it found it, give or take the values it returns.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <lua.hpp>

namespace Lua {

#ifndef NDEBUG
inline constexpr bool kStackChecks = true;

// Aborts, naming `where`, when the stack top is not `expected`.
inline void CheckStackTop(lua_State* L, int expected, const char* where) {
    int top = lua_gettop(L);
    if (top != expected) {
        std::fprintf(stderr, "Lua stack unbalanced in %s: top %d, expected %d\n", where, top, expected);
        std::abort();
    }
}

class StackGuard {
public:
    StackGuard(lua_State* L, int delta, const char* where)
        : _L(L), _expected(lua_gettop(L) + delta), _where(where), _uncaught(std::uncaught_exceptions()) {}
    ~StackGuard() {
        // A scope left by an exception or a Lua error has no balance to keep.
        if (std::uncaught_exceptions() != _uncaught) return;
        CheckStackTop(_L, _expected, _where);
    }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* _L;
    int _expected;
    const char* _where;
    int _uncaught;
};
#define VANTRA_LUA_CONCAT2(a, b) a##b
#define VANTRA_LUA_CONCAT(a, b) VANTRA_LUA_CONCAT2(a, b)
// LUA_STACK_CHECK(L, n): the enclosing scope must end with n more values on the stack than it began with.
#define LUA_STACK_CHECK(L, delta) \
    ::Lua::StackGuard VANTRA_LUA_CONCAT(_stackGuard, __LINE__)(L, delta, __func__)
#else
inline constexpr bool kStackChecks = false;
#define LUA_STACK_CHECK(L, delta) ((void)0)
#endif

}  // namespace Lua
