// Helper.Line and Helper.LineType from scripts: the constructors, the copied points, the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/GL.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/LuaTestSupport.h"
#include "ui/DrawLines.h"
#include "ui/LineApi.h"

using Engine::GameObject;
using Engine::GL;
using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// Counts the line vertices that are drawn. Two vertices make one segment, so the tests can tell
// from the count what each line contributed.
struct Recorder : GL::Target {
    size_t vertices = 0;
    void DrawLines(std::span<const GL::LineVertex> v) override { vertices += v.size(); }
};

struct LineApi : ::testing::Test {
    Engine::World world;
    LuaTest::LogCapture logs;
    GameObject& city = GameObject::Create("City");
    // The names matter: lines look for their camera at City/Cameras/LineCamera, which is why the
    // whole chain of parents is built.
    GameObject& lineCamera = GameObject::Create("LineCamera", &GameObject::Create("Cameras", &city));
    std::shared_ptr<Lua::LuaState> state;

    void SetUp() override {
        lineCamera.AddComponent<Engine::Camera>().orthographic = true;
        state = LuaTest::BoundState({Lua::Api::RegisterLine});
    }
    void TearDown() override { state->Dispose(); }
    // Steps the world and then sends the camera's post-render event, where the lines draw. The
    // recorder is declared before the scope, so it is still alive when the scope ends and stops
    // using it.
    size_t DrawnVertices() {
        world.Step(0.02);
        Recorder recorder;
        GL::TargetScope scope(recorder);
        Engine::World::SendPostRender(lineCamera);
        return recorder.vertices;
    }
};

}  // namespace

TEST_F(LineApi, ScriptsMakeLinesInThreeFormsAndSetThem) {
    // Shows the default length 1 of a solid line, the default 0.2 of a dashed one and a given 0.5.
    // A point may be a Vector3 or a plain table with x, y and z.
    EXPECT_EQ(
        Eval(*state,
             "local V = Engine.Vector3.New "
             "a = Helper.Line.New() "
             "b = Helper.Line.New(Helper.LineType.Dashed, {V(0, 0, 0), V(1, 0, 0)}) "
             "c = Helper.Line.New(Helper.LineType.IntToEnum(1), {V(0, 1, 0), {x = 1, y = 1, z = 0}}, 0.5) "
             "return string.format('%g %.2f %g', a:GetLength(), b:GetLength(), c:GetLength())"),
        "1 0.20 0.5");
    // 2 solid + 6 dashed (0, .2, .4, .6, .8, 1) + 3 dashed (0, .5, 1): 11, the last left over.
    EXPECT_EQ(DrawnVertices(), 10u);
    // Two vertices are left for b, now one solid segment, and two for c, whose step of 2 is longer
    // than its segment of 1. The cleared a adds none.
    Eval(*state, "b:SetType(Helper.LineType.Normal) c:SetLength(2) a:Clear()");
    EXPECT_EQ(DrawnVertices(), 4u);
    EXPECT_EQ(Eval(*state, "return Helper.LineType.Normal .. ' ' .. Helper.LineType.Dashed"), "0 1");
}

// The line copies the points at each call, so changing the table alone does nothing, while passing
// the same table again takes effect.
TEST_F(LineApi, EverySetPointsFromAScriptCommitsAndNilIsNoPoints) {
    Eval(*state,
         "pts = {Engine.Vector3.New(0, 0, 0), Engine.Vector3.New(1, 0, 0)} "
         "l = Helper.Line.New(Helper.LineType.Normal, pts) l:Clear()");
    EXPECT_EQ(DrawnVertices(), 0u);
    Eval(*state, "l:SetPoints(pts)");  // the same table, copied anew: a commit
    EXPECT_EQ(DrawnVertices(), 2u);
    Eval(*state, "pts[3] = Engine.Vector3.New(1, 1, 0)");  // the line holds its own copy
    EXPECT_EQ(DrawnVertices(), 2u);
    // Three points make two segments, so four vertices.
    Eval(*state, "l:SetPoints(pts)");
    EXPECT_EQ(DrawnVertices(), 4u);
    // Nil counts as an empty list and is refused like a single point: one log line, and nothing is
    // drawn.
    Eval(*state, "l:SetPoints(nil)");
    EXPECT_EQ(logs.Count("Points' length can't less than 2!"), 1);
    EXPECT_EQ(DrawnVertices(), 0u);
    Eval(*state, "l:SetPoints({Engine.Vector3.New(0, 0, 0)})");
    EXPECT_EQ(logs.Count("Points' length can't less than 2!"), 2);
    // The type is set to dashed first, because the length check is for that mode. The 0 is logged
    // but still stored, as GetLength shows, and the line draws nothing.
    Eval(*state, "l:SetType(Helper.LineType.Dashed) l:SetPoints(pts) l:SetLength(0)");
    EXPECT_EQ(logs.Count("Length can't less than 0 in dashed mode!"), 1);
    EXPECT_EQ(DrawnVertices(), 0u);
    EXPECT_EQ(Eval(*state, "return l:GetLength()"), "0");
}

TEST_F(LineApi, OtherLineTypesWrongArgumentsAndAMissingLineCameraAreLuaErrors) {
    // The cases are a number that is no line type, missing points, a string as the type, points
    // that are not vectors, and writing to the enum. Each must raise an error and not just log.
    for (const char* code :
         {"Helper.LineType.IntToEnum(2)", "Helper.Line.New(2, {})", "Helper.Line.New(Helper.LineType.Normal)",
          "Helper.Line.New('Normal', {})", "Helper.Line.New(0, {1, 2})", "Helper.Line.New():SetType(-1)",
          "Helper.LineType.Normal = 3"})
        EXPECT_NE(ErrorOf(*state, code), "") << code;
    EXPECT_NE(ErrorOf(*state, "Helper.Line.New():SetType(9)").find("no value 9"), std::string::npos);
    // Made while the camera exists, so the later calls show that an existing line needs the camera
    // again when it is changed.
    Eval(*state, "kept = Helper.Line.New()");
    // Takes the line camera with it, so DrawnVertices can't be used after this point.
    GameObject::DestroyImmediate(&city);
    EXPECT_NE(ErrorOf(*state, "Helper.Line.New()").find("City/Cameras/LineCamera"), std::string::npos);
    EXPECT_NE(ErrorOf(*state, "kept:SetLength(3)").find("City/Cameras/LineCamera"), std::string::npos);
    // Refused settings need no camera: only the log line.
    EXPECT_EQ(ErrorOf(*state, "kept:SetPoints(nil)"), "");
    EXPECT_EQ(logs.Count("Points' length can't less than 2!"), 1);
}
