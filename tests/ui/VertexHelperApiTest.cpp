// The mesh builder and the nicer outline's ModifyMesh from scripts: building, reading back, the outline's
// copies, and misuse refused with the builder's reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/LuaTestSupport.h"
#include "ui/NicerOutline.h"
#include "ui/TextEffectsApi.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;
using testing::HasSubstr;

namespace {

// Drives the native mesh builder from Lua and compares what comes back as formatted strings. This
// shared chunk makes three vertices and one triangle and keeps the builder and its constructors in
// Lua globals, so that code appended to it, or run later in the same state, can go on with them.
// The tests then read and rewrite that mesh, pass it through the outline, or misuse it and check
// that it still has 3 vertices and 3 indices.
const char* const kBuild =
    "V3, C, V2, V = Engine.Vector3.New, Engine.Color.New, Engine.Vector2.New, Engine.UI.UIVertex.New "
    "vh = Engine.UI.VertexHelper.New() "
    "vh:AddVert(V3(-20, -10, 0), C(1, 0, 0, 0.5), V2(0, 0)) "
    "vh:AddVert(V(V3(-20, 10, 0), C(1, 0, 0, 0.5), V2(0, 1))) "
    "vh:AddVert(V(V3(20, 10, 0), nil, V2(1, 1))) "
    "vh:AddTriangle(0, 1, 2) ";

TEST(VertexHelperApi, ScriptsBuildReadAndRewriteAMesh) {
    Engine::World world;
    auto state = LuaTest::BoundState();
    // Builder indices start at 0 and Lua lists at 1, so vertex 2 is s[3]. The quad adds 4 vertices
    // and 6 indices, giving 7 and 9. A stream holds one vertex per index, so shared corners are
    // repeated and 9 items come out. They are written into the caller's table of 12, whose surplus
    // items must go: t[10] is nil. Feeding the stream back makes 9 vertices and 9 indices.
    EXPECT_EQ(
        Eval(*state, std::string(kBuild) +
                         "local v = vh:PopulateUIVertex(V(), 2) "
                         "local read = string.format('%g %g %g', v.position.x, v.color.a, v.uv0.y) "
                         "v.color = C(0, 0, 0, 1) vh:SetUIVertex(v, 2) "
                         "local s = vh:GetUIVertexStream() "
                         "vh:AddUIVertexQuad({V(), V(V3(0, 1, 0)), V(V3(1, 1, 0)), V(V3(1, 0, 0))}) "
                         "local counts = vh.currentVertCount .. ' ' .. vh.currentIndexCount "
                         "local t = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12} "
                         "local same = vh:GetUIVertexStream(t) == t "
                         "local tail = tostring(t[10]) .. ' ' .. #t .. ' ' .. t[6].position.x "
                         "vh:Clear() local cleared = vh.currentVertCount .. ' ' .. vh.currentIndexCount "
                         "vh:AddUIVertexTriangleStream(t) "
                         "return table.concat({read, #s .. ' ' .. s[3].color.r .. ' ' .. s[1].position.x, "
                         "counts, tostring(same), tail, cleared, "
                         "vh.currentVertCount .. ' ' .. vh.currentIndexCount}, ' | ')"),
        "20 1 1 | 3 0 -20 | 7 9 | true | nil 9 1 | 0 0 | 9 9");
    state->Dispose();
}

TEST(VertexHelperApi, TheNicerOutlinePutsItsCopiesInFrontOfTheScriptsMesh) {
    Engine::World world;
    Engine::GameObject::Create("Label", nullptr, true).AddComponent<NicerOutline>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterTextEffects});
    // The 3 vertices become 27: eight shifted copies of 3, then the original, which is drawn last
    // and so lies on top. With distance (2, -3) the first copy moves (-20, -10) to (-18, -13),
    // item 5 moves (-20, 10) to (-18, 13), and the last copy moves only in y, from 10 to 13.
    const std::string copies =
        std::string(kBuild) +
        "local o = Engine.GameObject.Find('Label'):GetComponent('NicerOutline') "
        "o.effectDistance = V2(2, -3) o.effectColor = C(0, 0, 1, 0.8) o.useGraphicAlpha = USE "
        "o:ModifyMesh(vh) "
        "local s = vh:GetUIVertexStream() "
        "local function at(i) local v = s[i] return string.format('(%g %g) %g %g %g', v.position.x, "
        "v.position.y, v.color.b, v.color.a, v.uv0.y) end "
        // The first copy's first vertex, the second copy's second, the last copy's third, the original.
        "return vh.currentVertCount .. ' ' .. vh.currentIndexCount .. ' | ' .. at(1) .. ' | ' .. at(5) .. "
        "' | ' .. at(24) .. ' | ' .. at(25) ";
    // Each run starts with the build chunk and so gets a fresh mesh; outlining the previous result
    // would multiply the vertices again.
    auto run = [&](const char* use) {
        std::string code = copies;
        code.replace(code.find("USE"), 3, use);
        return Eval(*state, code);
    };
    // With the graphic's alpha in use, the outline's 0.8 is multiplied by the vertex's own: 0.8
    // times 0.5 gives 0.4 for the first two, and 0.8 times 1 gives 0.8 for the third, which was
    // built without a color. Without it every copy has 0.8.
    EXPECT_EQ(run("true"),
              "27 27 | (-18 -13) 1 0.4 0 | (-18 13) 1 0.4 1 | (20 13) 1 0.8 1 | (-20 -10) 0 0.5 0");
    EXPECT_EQ(run("false"),
              "27 27 | (-18 -13) 1 0.8 0 | (-18 13) 1 0.8 1 | (20 13) 1 0.8 1 | (-20 -10) 0 0.5 0");
    // A disabled outline leaves the mesh as it is.
    EXPECT_EQ(Eval(*state, std::string(kBuild) +
                               "local o = Engine.GameObject.Find('Label'):GetComponent('NicerOutline') "
                               "o.enabled = false o:ModifyMesh(vh) o.enabled = true "
                               "return vh.currentVertCount .. ' ' .. vh.currentIndexCount"),
              "3 3");
    state->Dispose();
}

TEST(VertexHelperApi, MisuseIsALuaErrorAndLeavesTheBuilderAsItWas) {
    Engine::World world;
    Engine::GameObject::Create("Label", nullptr, true).AddComponent<NicerOutline>();
    auto state = LuaTest::BoundState({Lua::Api::RegisterTextEffects});
    // Built once for all the cases, so a builder changed by one refused call would also show in
    // the cases after it.
    state->DoString(kBuild);
    struct Case {
        const char* code;
        const char* message;
    };
    // The messages are matched as parts of the error text. In the list whose second item is a
    // number, the first is a good vertex, so the whole list has to be checked before anything is
    // added.
    for (const Case& c : {
             Case{"vh:AddTriangle(0, 1, 3)",
                  "VertexHelper.AddTriangle: vertex index 3 is outside 0 to 2 (3 vertices)"},
             Case{"vh:PopulateUIVertex(V(), -1)",
                  "VertexHelper.PopulateUIVertex: vertex index -1 is outside"},
             Case{"vh:SetUIVertex(V(), 3)", "VertexHelper.SetUIVertex: vertex index 3 is outside"},
             Case{"vh:AddUIVertexTriangleStream({V(), V()})",
                  "a stream of 2 vertices is not whole triangles"},
             Case{"vh:AddUIVertexTriangleStream({V(), 5, V()})", "item 2 is not an Engine.UI.UIVertex"},
             Case{"vh:AddUIVertexTriangleStream(7)", "a list or a table of Engine.UI.UIVertex expected"},
             Case{"vh:AddUIVertexQuad({V(), V(), V()})", "a quad is 4 vertices, got 3"},
             Case{"vh:AddVert(V3(), C())", "AddVert takes a UIVertex, or a position, a color and a uv0"},
             Case{"vh:AddVert(5)", "wrong kind of object"},
             Case{"vh:GetUIVertexStream(5)", "table expected, got number"},
             Case{"Engine.GameObject.Find('Label'):GetComponent('NicerOutline'):ModifyMesh(nil)",
                  "object expected"},
         }) {
        EXPECT_THAT(ErrorOf(*state, c.code), HasSubstr(c.message)) << c.code;
        EXPECT_EQ(Eval(*state, "return vh.currentVertCount .. ' ' .. vh.currentIndexCount"), "3 3") << c.code;
    }
    state->Dispose();
}

}  // namespace
