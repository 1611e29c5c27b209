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

// The traceback handler every protected call of the binding layer uses, and its push.
int ErrorHandler(lua_State* L);
void PushErrorHandler(lua_State* L, StateLife& life);
// After a failed protected call: pops the error (and the handler below it when `popHandler`) and
// returns it.
LuaException TakeError(lua_State* L, StateLife& life, bool popHandler = true);

// The stack index of a handler for a call on the main thread. A call made from the outermost level (an
// empty stack) leaves its handler at the bottom for the calls after it, so the frame forwarders pay no
// push; a call from inside a bound function pushes one (`pushed`) to pop afterwards.
inline int HandlerIndex(lua_State* L, StateLife& life, bool& pushed) {
    int top = lua_gettop(L);
    if (top >= 1 && lua_tocfunction(L, 1) == ErrorHandler) {
        pushed = false;
        return 1;
    }
    PushErrorHandler(L, life);
    pushed = top != 0;
    return top + 1;
}
// The callback runner's policy: a Lua error is logged with its traceback and the caller goes on.
void ReportError(const LuaException& error);
// Leaves the traceback handler at the bottom of an empty stack of the state's main thread and returns its
// index (1), for CallPinned; returns 0 (nothing pinned) when the stack is not empty.
int PinErrorHandler(lua_State* L);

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
        bool pushed = false;
        int handler = HandlerIndex(L, life, pushed);
        lua_rawgeti(L, LUA_REGISTRYINDEX, _ref->ref);
        (Lua::Push(L, args), ...);
        if (lua_pcall(L, sizeof...(A), 0, handler) != 0) throw TakeError(L, life, pushed);
        if (pushed) lua_pop(L, 1);
    }
    // The function wrapped so that its own xpcall logs an error with its traceback (the callback runner's
    // policy): calling the wrapper needs no handler from C, which keeps the per-frame calls cheap.
    // Without `withArguments` the wrapper passes none on (cheaper).
    LuaFunction Reporting(bool withArguments = true) const;
    // Calls a Reporting() wrapper with the arguments; its errors are already logged inside it.
    template <class... A>
    void CallReporting(const A&... args) const {
        if (!IsAlive()) return;
        StateLife& life = *_ref->life;
        lua_State* L = life.L;
        lua_rawgeti(L, LUA_REGISTRYINDEX, _ref->ref);
        (Lua::Push(L, args), ...);
        if (lua_pcall(L, sizeof...(A), 0, 0) != 0) ReportError(TakeError(L, life, false));
    }
    // Calls with the traceback handler already standing at `handlerIndex` of the state's stack (pinned there
    // by the caller, see PinErrorHandler); a Lua error is logged with its traceback and the caller goes on.
    // The cheapest call with a traceback: no handler is looked up or pushed per call.
    template <class... A>
    void CallPinned(int handlerIndex, const A&... args) const {
        if (!IsAlive()) return;
        StateLife& life = *_ref->life;
        lua_State* L = life.L;
        lua_rawgeti(L, LUA_REGISTRYINDEX, _ref->ref);
        (Lua::Push(L, args), ...);
        if (lua_pcall(L, sizeof...(A), 0, handlerIndex) != 0) ReportError(TakeError(L, life, false));
    }
    // The same as Call, but a Lua error is logged with its traceback; returns whether the call succeeded.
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
