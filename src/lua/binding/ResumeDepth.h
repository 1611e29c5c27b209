// Coroutine resumes bounded in how deeply they nest, so that no script runs the native stack out.
#pragma once

#include <cstddef>

#include "lua/binding/Compat.h"

namespace Lua {

// The native stack a thread running scripts needs so that LuaJIT's own "stack overflow" error comes before
// the stack runs out, with room for a coroutine as deep (the measurements are in ResumeDepth.cpp).
inline constexpr size_t kScriptStackBytes = size_t{512} << 20;

// How deeply resumes may nest on one state, as Lua 5.1 bounds its C calls.
inline constexpr int kMaxResumeDepth = 200;

// Replaces coroutine.resume and coroutine.wrap of the state with ones that count how deeply resumes nest
// (LuaState::Start does it). They behave as LuaJIT's own, except that a resume nested more than
// kMaxResumeDepth deep, or made while less than half of the thread's native stack is free, is refused with
// "C stack overflow (...)": coroutine.resume returns false and that message, the function from
// coroutine.wrap raises it as an error; the coroutine stays as it was.
void InstallResumeDepth(lua_State* L);

// Why a resume may not start now on L's state; nullptr when it may.
const char* ResumeRefusal(lua_State* L);

// A resume made from C++ (lua_resume) on L's state, counted while the scope lives unless refused.
class ResumeScope {
public:
    explicit ResumeScope(lua_State* L);
    ~ResumeScope();
    ResumeScope(const ResumeScope&) = delete;
    ResumeScope& operator=(const ResumeScope&) = delete;
    // nullptr when the resume may go ahead, else the message to raise instead.
    const char* refusal() const { return _refusal; }

private:
    int* _depth;
    const char* _refusal;
};

}  // namespace Lua
