// The wait globals: coroutines that wait on seconds, fixed steps, frame ends and frames, hosted by a
// component.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/binding/Coroutines.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

struct Host : Engine::Component {
    std::string TypeName() const override { return "Host"; }
};

class Coroutines : public ::testing::Test {
protected:
    void SetUp() override {
        host = &Engine::GameObject::Create("Main").AddComponent<Host>();
        state = LuaTest::BoundState();
        Lua::RegisterCoroutines(state->L(), *host);
        state->DoString(
            "trace = {} function mark(s) trace[#trace + 1] = s .. '@' .. Engine.Time.frameCount end");
    }
    void TearDown() override { state->Dispose(); }
    std::string Trace() { return Eval(*state, "return table.concat(trace, ' ')"); }
    LuaTest::LogCapture log;
    Engine::World world;
    Host* host = nullptr;
    std::shared_ptr<Lua::LuaState> state;
};

TEST_F(Coroutines, EachWaitResumesInItsPhase) {
    world.Step(0.01);  // frame 1
    Eval(*state,
         "StartCoroutine(function(a, b) mark(a .. b) WaitForNextFrame() mark('next') "
         "WaitForSeconds(0.05) mark('seconds') WaitForFixedUpdate() mark('fixed') "
         "WaitForEndOfFrame() mark('end') coroutine.yield() mark('yield') end, 'x', 'y')");
    for (int i = 0; i < 8; ++i) world.Step(0.01);
    // Frame 2 resumes the next-frame wait; 0.05 s of game time after frame 2 (t=0.02) is frame 7; the
    // next fixed step falls in frame 8 (t=0.08, the fourth 0.02 step); its end of frame is the same frame.
    EXPECT_EQ(Trace(), "xy@1 next@2 seconds@7 fixed@8 end@8 yield@9");
}

TEST_F(Coroutines, StopCoroutineEndsItBeforeItsNextStep) {
    Eval(*state, "co = StartCoroutine(function() mark('a') WaitForNextFrame() mark('b') end)");
    Eval(*state, "StopCoroutine(co)");
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(Trace(), "a@0");
}

TEST_F(Coroutines, AnErrorIsLoggedWithItsTracebackAndEndsTheCoroutine) {
    Eval(*state, "StartCoroutine(function() WaitForNextFrame() error('boom') mark('never') end)");
    world.Step(0.02);
    world.Step(0.02);
    EXPECT_EQ(Trace(), "");
    bool found = false;
    for (auto& l : log.lines)
        if (l.message.find("boom") != std::string::npos &&
            l.stackTrace.find("stack traceback") != std::string::npos)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(Coroutines, WaitsOutsideAStartedCoroutineAreErrors) {
    EXPECT_NE(ErrorOf(*state, "WaitForSeconds(1)").find("inside a coroutine started with StartCoroutine"),
              std::string::npos);
}

TEST_F(Coroutines, TheyEndWithTheirHostAndWithTheState) {
    Eval(*state, "StartCoroutine(function() while true do WaitForNextFrame() mark('tick') end end)");
    world.Step(0.02);
    EXPECT_EQ(Trace(), "tick@1");
    state->Dispose();
    world.Step(0.02);  // the task sees the dead state and ends without touching it
    EXPECT_EQ(world.Tasks().Count(), 0u);
}

}  // namespace
