// The delegate factory: script functions held by C++, that know whether their state lives, and their calls.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "lua/binding/Binding.h"
#include "lua/binding/StateData.h"

namespace Lua {

// A Lua error that came back from a protected call, with the script's traceback.
struct LuaException : std::runtime_error {
    LuaException(const std::string& message, std::string traceback)
        : std::runtime_error(message), traceback(std::move(traceback)) {}
    std::string traceback;
};

// Pushes the traceback handler every protected call of the binding layer uses.
void PushErrorHandler(lua_State* L, StateLife& life);
// After a failed protected call with the handler below the error: pops both and returns the error.
LuaException TakeError(lua_State* L, StateLife& life);
// The callback runner's policy: a Lua error is logged with its traceback and the caller goes on.
void ReportError(const LuaException& error);

class LuaFunction {
public:
    LuaFunction() = default;
    // The function at `index` (any thread of the state); anything else gives an empty reference.
    static LuaFunction At(lua_State* L, int index);

    // True while the function is held and its state has not been disposed.
    bool IsAlive() const { return _ref && _ref->life->alive; }
    explicit operator bool() const { return IsAlive(); }
    lua_State* state() const { return _ref ? _ref->life->L : nullptr; }
    void Push() const { lua_rawgeti(_ref->life->L, LUA_REGISTRYINDEX, _ref->ref); }

    // Calls with the arguments, discarding results; a Lua error throws LuaException. Does nothing when
    // the state is gone.
    template <class... A>
    void Call(const A&... args) const {
        if (!IsAlive()) return;
        StateLife& life = *_ref->life;
        lua_State* L = life.L;
        PushErrorHandler(L, life);
        lua_rawgeti(L, LUA_REGISTRYINDEX, _ref->ref);
        (Lua::Push(L, args), ...);
        if (lua_pcall(L, sizeof...(A), 0, -int(sizeof...(A)) - 2) != 0) throw TakeError(L, life);
        lua_pop(L, 1);
    }
    // The same, but a Lua error is logged with its traceback; returns whether the call succeeded.
    template <class... A>
    bool TryCall(const A&... args) const {
        try {
            Call(args...);
            return true;
        } catch (const LuaException& e) {
            ReportError(e);
            return false;
        }
    }

private:
    struct Ref {
        std::shared_ptr<StateLife> life;
        int ref = LUA_NOREF;
        ~Ref();
    };
    std::shared_ptr<Ref> _ref;
};

class DelegateFactory {
public:
    // Readies a new state for delegates (its error handler); the VM start and restart tasks call it.
    static void Init(lua_State* L);
    // An engine callback that calls the script function; errors are logged, a dead state does nothing.
    template <class... A>
    static std::function<void(A...)> Create(LuaFunction fn) {
        if (!fn) return [](A...) {};
        return [fn = std::move(fn)](A... args) { fn.TryCall(args...); };
    }
    // The callback for argument `index`; nil gives a callback that does nothing.
    template <class... A>
    static std::function<void(A...)> Create(lua_State* L, int index) {
        if (lua_isnoneornil(L, index)) return [](A...) {};
        Args(L).Function(index);
        return Create<A...>(LuaFunction::At(L, index));
    }
};

}  // namespace Lua
