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
// Where the traceback handler of a call on the main thread stands. A call made from the outermost level (no
// function running, an empty stack) leaves its handler at the bottom (`handlerPinned`) for the calls after
// it, so the frame forwarders pay no push. While a bound function runs, the indices are that function's
// own (index 1 is its first argument), so a call made then pushes a handler (`pushed`) to pop afterwards.
// Returns the handler's index.
int PushHandlerForCall(lua_State* L, StateLife& life, bool& pushed);
// Debug builds: aborts when the pinned handler no longer stands at the bottom (the main stack was cleared).
#ifndef NDEBUG
void CheckPinnedHandler(lua_State* L, const StateLife& life);
#else
inline void CheckPinnedHandler(lua_State*, const StateLife&) {}
#endif
// After a failed protected call: pops the error (and the handler below it when `popHandler`) and
// returns it.
LuaException TakeError(lua_State* L, StateLife& life, bool popHandler = true);

// The callback runner's policy: a Lua error is logged with its traceback and the caller goes on.
void ReportError(const LuaException& error);

class LuaFunction {
public:
    LuaFunction() = default;
    // The function at `index` (any thread of the state); anything else gives an empty reference.
    static LuaFunction At(lua_State* L, int index);

    // True while the function is held and its state has not been disposed.
    bool IsAlive() const { return _life && _life->alive; }
    explicit operator bool() const { return IsAlive(); }
    lua_State* state() const { return _life ? _life->L : nullptr; }
    void Push() const { lua_rawgeti(_life->L, LUA_REGISTRYINDEX, _refId); }

    // Calls with the arguments, discarding results; a Lua error throws LuaException. Does nothing when
    // the state is gone.
    template <class... A>
    void Call(const A&... args) const {
        if (!IsAlive()) return;
        StateLife& life = *_life;
        lua_State* L = life.L;
        if (tBoundCalls == 0 && life.handlerPinned) {
            // The per-frame path: the handler stands at the bottom, nothing to push or pop around the call.
            CheckPinnedHandler(L, life);
            lua_rawgeti(L, LUA_REGISTRYINDEX, _refId);
            (Lua::Push(L, args), ...);
            if (lua_pcall(L, sizeof...(A), 0, 1) != 0) throw TakeError(L, life, false);
            return;
        }
        bool pushed = false;
        int handler = PushHandlerForCall(L, life, pushed);
        lua_rawgeti(L, LUA_REGISTRYINDEX, _refId);
        (Lua::Push(L, args), ...);
        if (lua_pcall(L, sizeof...(A), 0, handler) != 0) throw TakeError(L, life, pushed);
        if (pushed) lua_pop(L, 1);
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
    // Copies of what _ref holds, one load away for the per-frame calls; _ref keeps them valid.
    StateLife* _life = nullptr;
    int _refId = LUA_NOREF;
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
