// No script can run the native stack out: coroutine.resume and coroutine.wrap behave as LuaJIT's own but
// nest at most 200 deep (StartCoroutine counted with them) and only while half the thread's stack is free,
// and deep recursion through C functions ends in LuaJIT's own error on a thread with the scripts' stack.
#include <gtest/gtest.h>

#include <string>

#include "LuaTestSupport.h"
#include "engine/GameObject.h"
#include "engine/ThreadStack.h"
#include "engine/World.h"
#include "lua/binding/Coroutines.h"
#include "lua/binding/ResumeDepth.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// Compares the bound coroutine functions with plain LuaJIT chunk by chunk, then nests resume, wrap
// and StartCoroutine up to and past the limit, and last runs deep recursion on threads with a
// chosen stack size. RunChunk turns a result or an error into text, so both outcomes compare the
// same way. ResumeDepthState supplies the nesting helpers and OnStack the threads. The two
// messages tell the limits apart: this one is for the count, the next for free stack.
const char* const kTooDeep = "C stack overflow (coroutine resumes nested more than 200 deep)";
const char* const kNoRoom = "C stack overflow (too little native stack left to resume a coroutine)";

// Runs a chunk that returns a string; a Lua error gives "error: <message>".
std::string RunChunk(lua_State* L, const std::string& code) {
    std::string out;
    // A failed load and a failed call both leave their message on top of the stack, where a result
    // would be, so one read below serves all three.
    if (luaL_loadbuffer(L, code.data(), code.size(), "=case") != 0 || lua_pcall(L, 0, 1, 0) != 0)
        out = "error: ";
    const char* text = lua_tostring(L, -1);
    // lua_tostring gives null for values such as tables or nil, hence the fallback. The text is
    // copied before the pop, after which Lua may free it.
    out += text ? text : "(not a string)";
    lua_pop(L, 1);
    return out;
}

// `pack(...)`: the values as text joined by commas, nils included.
const char* const kPack =
    "local function pack(...) local t = {n = select('#', ...), ...} "
    "for i = 1, t.n do t[i] = tostring(t[i]) end return table.concat(t, ',', 1, t.n) end\n";

// No expected result is stored with a case: the LuaJIT the test is linked with supplies it at run
// time.
struct SameAsLuaJit {
    const char* name;
    const char* code;
};

// Several cases return messages that contain a source position. These stay comparable because both
// states run the same text under the same chunk name, with kPack in front.
const SameAsLuaJit kSameAsLuaJit[] = {
    {"values in and out", R"(
        local co = coroutine.create(function(a, b) local c, d = coroutine.yield(a + b, nil) return c .. d end)
        return pack(coroutine.resume(co, 1, 2)) .. ' ' .. pack(coroutine.resume(co, 'x', 'y')) .. ' ' ..
               pack(coroutine.resume(co)) .. ' ' .. coroutine.status(co))"},
    {"an error in the coroutine", R"(
        local co = coroutine.create(function() error('boom') end)
        return pack(coroutine.resume(co)) .. ' ' .. coroutine.status(co))"},
    {"an error value that is not a string", R"(
        local e = {}
        local ok, v = coroutine.resume(coroutine.create(function() error(e) end))
        return tostring(ok) .. ' ' .. tostring(v == e))"},
    {"not a coroutine", R"(
        local ok, e = pcall(function() return coroutine.resume(1) end)
        return pack(ok, e))"},
    {"itself", R"(
        local co
        co = coroutine.create(function() return coroutine.resume(co) end)
        return pack(coroutine.resume(co)))"},
    {"a normal coroutine", R"(
        local a, b
        a = coroutine.create(function() return coroutine.resume(b) end)
        b = coroutine.create(function() return coroutine.resume(a) end)
        return pack(coroutine.resume(a)))"},
    {"a dead coroutine", R"(
        local co = coroutine.create(function() end)
        coroutine.resume(co)
        return pack(coroutine.resume(co)))"},
    {"status and running inside", R"(
        local co
        co = coroutine.create(function() return coroutine.status(co), coroutine.running() == co end)
        return pack(coroutine.resume(co)))"},
    {"more values than a C function may push", R"(
        local t = {}
        for i = 1, 9000 do t[i] = i end
        local co = coroutine.create(function(...) return select('#', coroutine.yield(select('#', ...))) end)
        return pack(coroutine.resume(co, unpack(t))) .. ' ' .. pack(coroutine.resume(co, unpack(t))))"},
    {"wrap passes values", R"(
        local f = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return b, 'end' end)
        return pack(f(21)) .. ' ' .. pack(f('x')))"},
    {"wrap puts the caller's position before a message", R"(
        local f = coroutine.wrap(function() error('boom') end)
        return pack(pcall(function()
            return f()
        end)))"},
    {"wrap of a wrap", R"(
        local inner = coroutine.wrap(function() error('deep') end)
        local outer = coroutine.wrap(function()
            inner()
        end)
        return pack(pcall(function() outer() end)) .. ' ' .. pack(pcall(outer)))"},
    {"wrap leaves other error values alone", R"(
        return pack(pcall(function() coroutine.wrap(function() error(42) end)() end)))"},
    {"wrap of a dead coroutine", R"(
        local f = coroutine.wrap(function() end)
        f()
        return pack(pcall(function()
            return f()
        end)))"},
    {"wrap of no function", R"(
        return pack(pcall(function() return coroutine.wrap(1) end)))"},
    {"a yield across pcall", R"(
        local f = coroutine.wrap(function()
            local ok, v = pcall(function() return coroutine.yield(1) + 1 end)
            return ok, v
        end)
        return pack(f()) .. ' ' .. pack(f(41)))"},
};

TEST(ResumeDepth, ResumeAndWrapBehaveAsLuaJitsOwn) {
    for (const auto& c : kSameAsLuaJit) {
        SCOPED_TRACE(c.name);
        std::string code = std::string(kPack) + c.code;
        // This state has only the standard libraries, so its coroutine functions are LuaJIT's own
        // and serve as the reference. It is closed before the second state starts.
        lua_State* plain = luaL_newstate();
        luaL_openlibs(plain);
        std::string expected = RunChunk(plain, code);
        lua_close(plain);
        Lua::LuaState counted;
        counted.Start();
        EXPECT_EQ(RunChunk(counted.L(), code), expected);
    }
}

// A bare component that serves as the host RegisterCoroutines asks for.
struct Host : Engine::Component {
    std::string TypeName() const override { return "Host"; }
};

// A bound state with the wait globals, and nesting helpers: each of nestResume, nestWrap and nestStart
// nests n resumes of its kind; mixed(n, last) alternates resume and wrap, then calls last() at the bottom.
class ResumeDepthState : public ::testing::Test {
protected:
    void SetUp() override {
        host = &Engine::GameObject::Create("Main").AddComponent<Host>();
        state = LuaTest::BoundState();
        Lua::RegisterCoroutines(state->L(), *host);
        // The helpers are globals so that they can name themselves and later chunks can call them.
        // error(v, 0) passes a message up without adding a position, which keeps it exact through
        // 200 levels. nestStart reports through the global reached, because StartCoroutine returns
        // a coroutine and not the function's result.
        state->DoString(R"(
            function nestResume(n)
                if n == 0 then return 'bottom' end
                local ok, v = coroutine.resume(coroutine.create(nestResume), n - 1)
                if not ok then error(v, 0) end
                return v
            end
            function nestWrap(n)
                if n == 0 then return 'bottom' end
                return coroutine.wrap(nestWrap)(n - 1)
            end
            function nestStart(n)
                if n == 0 then reached = 'bottom' return end
                StartCoroutine(nestStart, n - 1)
            end
            function mixed(n, last)
                if n == 0 then return last() end
                if n % 2 == 0 then return coroutine.wrap(mixed)(n - 1, last) end
                local ok, v = coroutine.resume(coroutine.create(mixed), n - 1, last)
                if not ok then error(v, 0) end
                return v
            end)");
    }
    void TearDown() override { state->Dispose(); }
    LuaTest::LogCapture log;
    Engine::World world;
    Host* host = nullptr;
    std::shared_ptr<Lua::LuaState> state;
};

TEST_F(ResumeDepthState, TwoHundredNestedResumesRunAndTheNextIsRefused) {
    static_assert(Lua::kMaxResumeDepth == 200);
    // nestResume(n) makes exactly n resumes, passing n - 1 down to 0, so 200 fills the limit and
    // 201 asks for one more.
    EXPECT_EQ(Eval(*state, "return nestResume(200)"), "bottom");
    EXPECT_EQ(Eval(*state, "return nestWrap(200)"), "bottom");
    EXPECT_EQ(ErrorOf(*state, "nestResume(201)"), kTooDeep);
    // wrap puts source positions before the message, so this one is searched for the text, while
    // the resume form above can be compared whole.
    std::string wrapError = ErrorOf(*state, "nestWrap(201)");
    EXPECT_NE(wrapError.find(kTooDeep), std::string::npos) << wrapError;
}

TEST_F(ResumeDepthState, StartCoroutineCountsWithTheScriptsResumes) {
    Eval(*state, "nestStart(200)");
    EXPECT_EQ(Eval(*state, "return reached"), "bottom");
    EXPECT_FALSE(log.Contains("C stack overflow"));
    Eval(*state, "reached = nil nestStart(201)");  // the innermost coroutine's error is logged
    EXPECT_EQ(Eval(*state, "return reached"), "nil");
    bool logged = false;
    // Both texts must sit in the same log entry; found in separate entries they would not show
    // that the refusal came from StartCoroutine.
    for (auto& l : log.lines)
        if (l.message.find(kTooDeep) != std::string::npos &&
            l.stackTrace.find("StartCoroutine") != std::string::npos)
            logged = true;
    EXPECT_TRUE(logged);
    // One count for every kind: 200 resumes and wraps leave no room for a StartCoroutine.
    EXPECT_EQ(Eval(*state, "return mixed(199, function() StartCoroutine(function() end) return 'ok' end)"),
              "ok");
    // With 200 levels open the same call is the 201st. Its error passes up through resume and wrap
    // to the caller, unlike the one above, which ended in a coroutine that StartCoroutine ran and
    // was logged.
    EXPECT_NE(ErrorOf(*state, "mixed(200, function() StartCoroutine(function() end) end)").find(kTooDeep),
              std::string::npos);
}

TEST_F(ResumeDepthState, RefusalsAndErrorsGiveTheirCountBack) {
    // The rounds cover both ways out: a refusal at the limit and a script error with 150 levels
    // open. A single level not given back would make the full 200 after the loop fail.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(ErrorOf(*state, "nestWrap(201)"), "");
        EXPECT_NE(ErrorOf(*state, "nestResume(201)"), "");
        EXPECT_NE(ErrorOf(*state, "mixed(150, function() error('deep') end)"), "");
    }
    EXPECT_EQ(Eval(*state, "return mixed(200, function() return 'bottom' end)"), "bottom");
}

TEST_F(ResumeDepthState, ARefusedCoroutineStaysAsItWas) {
    // The levels of mixed that use resume pass on only the first value, so the check reads ok and
    // not the message. The refused coroutine has not started: it is still suspended and later
    // turns 21 into 42.
    EXPECT_EQ(Eval(*state, R"(
        local co = coroutine.create(function(a) return a * 2 end)
        local ok, message = mixed(200, function() return coroutine.resume(co, 21) end)
        return tostring(ok) .. ' ' .. coroutine.status(co) .. ' ' .. tostring(select(2, coroutine.resume(co, 21))))"),
              "false suspended 42");
}

TEST_F(ResumeDepthState, ACoroutineStartCoroutineFinishedReadsAsDead) {
    // StartCoroutine runs the function at once and returns its coroutine. This one never yields,
    // so it has already ended, and resuming it gives LuaJIT's usual message.
    EXPECT_EQ(Eval(*state, R"(
        local co = StartCoroutine(function() return 1, 2 end)
        return coroutine.status(co) .. ' ' .. tostring(select(2, coroutine.resume(co))))"),
              "dead cannot resume dead coroutine");
}

constexpr size_t kMiB = size_t{1} << 20;

// Runs `work` on a thread with `bytes` of stack, failing the test when there is no such thread.
void OnStack(size_t bytes, const std::function<void()>& work) {
    std::string error;
    // ASSERT_TRUE leaves only this helper, so the caller carries on. Its result then still has its
    // starting value and its own check fails as well. Callers capture locals by reference and read
    // them right afterwards, which relies on the work having ended by then.
    ASSERT_TRUE(Engine::RunOnStack(bytes, work, error)) << error;
}

TEST(ResumeDepth, AResumeNeedsHalfTheThreadsStackFree) {
    // Each coroutine recurses 3000 levels through string.gsub (about 26 MB of native stack), then resumes the
    // next. On 64 MiB the second cannot start a third, which would run the stack out; the count alone (200)
    // would let it.
    std::string refusal;
    OnStack(64 * kMiB, [&] {
        Lua::LuaState state;
        state.Start();
        // string.gsub calls its replacement function from C, so each level of f keeps native
        // frames alive; plain Lua recursion would not use up the native stack this way. The
        // variable refusal is shared by the coroutines and keeps the first refusal with its chain
        // number.
        refusal = RunChunk(state.L(), R"(
            local g, refusal = string.gsub, 'none'
            local function chain(k)
                local n = 0
                local function f()
                    n = n + 1
                    if n == 3000 then
                        local ok, e = coroutine.resume(coroutine.create(chain), k + 1)
                        if not ok and refusal == 'none' then refusal = k .. ': ' .. e end
                        return 'y'
                    end
                    return g('x', 'x', f)
                end
                f()
            end
            chain(1)
            return refusal)");
    });
    // The first chain has used about 26 of 64, leaving 38, more than the half of 32, so the second
    // may start. That one brings the use to about 52 and leaves 12, so it is refused a third.
    EXPECT_EQ(refusal, std::string("2: ") + kNoRoom);
}

// What scripts do to crash a process whose stack is not large enough, each run on a thread with the
// scripts' stack: the error that ends it.
struct DeepCase {
    const char* name;
    const char* code;
    const char* error;
};

// The first three cases recurse through C functions without a coroutine and meet LuaJIT's own
// limit; the last two ask for 10000 levels and meet the count. Sorting two elements needs at least
// one comparison, which is what makes the comparator sort again.
const DeepCase kDeepCases[] = {
    {"string.gsub calling itself", "local g = string.gsub local function f() return g('x', 'x', f) end f()",
     "stack overflow"},
    {"table.sort comparators sorting",
     "local s = table.sort local function c(a, b) return s({2, 1}, c) end s({2, 1}, c)", "stack overflow"},
    {"pcall chains", "local function f() local ok, e = pcall(f) if not ok then error(e, 0) end end f()",
     "stack overflow"},
    {"nested coroutine.wrap", "local function f(n) if n > 0 then coroutine.wrap(f)(n - 1) end end f(10000)",
     kTooDeep},
    {"nested coroutine.resume",
     "local function f(n) if n > 0 then local ok, e = coroutine.resume(coroutine.create(f), n - 1) "
     "if not ok then error(e, 0) end end end f(10000)",
     kTooDeep},
};

TEST(ResumeDepth, DeepRecursionEndsInALuaErrorOnTheScriptsStack) {
    for (const auto& c : kDeepCases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The state is created, used and destroyed on the thread with the large stack, so the
        // whole recursion runs there.
        OnStack(Lua::kScriptStackBytes, [&] {
            Lua::LuaState state;
            state.Start();
            error = RunChunk(state.L(), c.code);
        });
        // A position or the "error: " prefix may come first, so only the expected part is searched
        // for.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(ResumeDepth, StartCoroutineTenThousandDeepLogsOneErrorOnTheScriptsStack) {
    int errors = 0;
    OnStack(Lua::kScriptStackBytes, [&] {
        LuaTest::LogCapture log;
        Engine::World world;
        Host* host = &Engine::GameObject::Create("Main").AddComponent<Host>();
        auto state = LuaTest::BoundState();
        Lua::RegisterCoroutines(state->L(), *host);
        // The 200th nested coroutine runs f(9800), and its StartCoroutine is refused. That error
        // ends only this innermost coroutine and is logged; the ones around it go on and finish
        // normally, which is why exactly one error is counted.
        Eval(*state, "local function f(n) if n > 0 then StartCoroutine(f, n - 1) end end f(10000)");
        for (auto& l : log.lines)
            if (l.message.find(kTooDeep) != std::string::npos) ++errors;
        state->Dispose();
    });
    EXPECT_EQ(errors, 1);
}

}  // namespace
