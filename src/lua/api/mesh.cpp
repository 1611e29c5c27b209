// Script bindings of the interface mesh builder: Engine.UI.UIVertex and Engine.UI.VertexHelper.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/VertexHelper.h"
#include "lua/api/Api.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"

namespace Lua::Api {
namespace {

using Engine::UI::UIVertex;
using Engine::UI::VertexHelper;

// UIVertex.New([position [, color [, uv0]]]): nil or missing parts are the zero position, white, zero uv0.
int NewVertex(lua_State* L) {
    // A constructor has no object before its arguments, so the position is argument 1.
    Args a(L);
    // Held by a unique_ptr from the start, so the vertex is freed if one of the conversions below
    // throws.
    auto v = std::make_unique<UIVertex>();
    // Each part is tested on its own, so a nil can skip one: UIVertex.New(nil, color) sets the
    // color and keeps the default position and uv0.
    if (!a.IsNone(1)) v->position = a.Vector3(1);
    if (!a.IsNone(2)) v->color = a.Color(2);
    if (!a.IsNone(3)) v->uv0 = a.Vector2(3);
    // Ownership moves to the Lua object; no C++ code here keeps a pointer to the vertex.
    PushOwned(L, std::move(v));
    return 1;
}

// Takes no arguments. As with NewVertex, the helper made here is owned by the Lua object.
int NewVertexHelper(lua_State* L) {
    PushOwned(L, std::make_unique<VertexHelper>());
    return 1;
}

// The vertices of a list view or 1-based table of UIVertex at `index`, copied.
std::vector<UIVertex> ReadVertices(lua_State* L, int index) {
    // The first lambda converts the element on top of the stack and the second words the error for
    // the one that fails. A bad element raises an error, so callers never get a partly read list.
    return ReadListArg<UIVertex>(
        L, index, "a list or a table of Engine.UI.UIVertex expected",
        [](lua_State* S) -> std::optional<UIVertex> {
            // ToPlain is asked for exactly this type and gives null for a value it cannot match,
            // which becomes the empty optional. Returning *v copies the vertex, so later changes
            // to the script's object do not reach the result.
            if (auto* v = static_cast<UIVertex*>(ToPlain(S, -1, typeid(UIVertex)))) return *v;
            return std::nullopt;
        },
        [](int i) { return "item " + std::to_string(i) + " is not an Engine.UI.UIVertex"; });
}

// vh:AddVert(vertex) or vh:AddVert(position, color, uv0).
int AddVert(lua_State* L) {
    Args a(L);
    auto& vh = a.Self<VertexHelper>();
    // Count includes the helper itself, so one vertex makes 2 and the three separate parts make 4.
    // With a position and a color alone the count is 3, and the error reports 3 - 1 = 2 arguments.
    if (a.Count() == 2)
        vh.AddVert(*a.Object<UIVertex>(2));
    else if (a.Count() == 4)
        vh.AddVert(a.Vector3(2), a.Color(3), a.Vector2(4));
    else
        throw std::invalid_argument("AddVert takes a UIVertex, or a position, a color and a uv0; got " +
                                    std::to_string(a.Count() - 1) + " arguments");
    return 0;
}

// Takes one list argument rather than four separate vertices.
int AddUIVertexQuad(lua_State* L) {
    Args a(L);
    auto& vh = a.Self<VertexHelper>();
    std::vector<UIVertex> read = ReadVertices(L, 2);
    // The four fixed indexes on the next line rely on this check; a shorter list would be read
    // past its end, and a longer one would lose vertices silently.
    if (read.size() != 4) throw ArgError(2, "a quad is 4 vertices, got " + std::to_string(read.size()));
    vh.AddUIVertexQuad({read[0], read[1], read[2], read[3]});
    return 0;
}

// vh:PopulateUIVertex(vertex, i) fills `vertex` with vertex i and returns it.
int PopulateUIVertex(lua_State* L) {
    Args a(L);
    const auto& vh = a.Self<VertexHelper>();
    // Points at the script's own vertex, so the call below changes that object in place. The index
    // i is passed on as given, with no shift from Lua's 1-based counting.
    UIVertex* vertex = a.Object<UIVertex>(2);
    vh.PopulateUIVertex(*vertex, a.Int(3));
    // Returns argument 2 itself and not a copy, so the result and the passed vertex are the same
    // object.
    lua_pushvalue(L, 2);
    return 1;
}

// vh:GetUIVertexStream([list]) fills the table `list` (or a new one) from 1 with copies of the stream's
// vertices, drops what it held past them, and returns it.
int GetUIVertexStream(lua_State* L) {
    Args a(L);
    const auto& vh = a.Self<VertexHelper>();
    // Refuses a wrong argument before the stream is built. A list view is not accepted here, since
    // the code below writes with raw table access.
    if (!a.IsNone(2) && a.Type(2) != LUA_TTABLE) throw ArgError(2, "table expected, got " + KindName(L, 2));
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    if (a.IsNone(2))
        lua_createtable(L, static_cast<int>(stream.size()), 0);
    else
        lua_pushvalue(L, 2);
    // An absolute index, because the pushes in the loops below would shift a relative one.
    const int list = lua_gettop(L);
    // The old length has to be taken before the fill, which can lengthen the table.
    const int held = static_cast<int>(lua_objlen(L, list));
    for (size_t i = 0; i < stream.size(); ++i) {
        // Every entry is a new vertex owned by Lua, so editing one changes neither the helper nor
        // a vertex the table held before.
        PushOwned(L, std::make_unique<UIVertex>(stream[i]));
        lua_rawseti(L, list, static_cast<int>(i) + 1);
    }
    // Clears leftovers from the end downwards, so the table has no gap at any point. With 9 old
    // entries and a stream of 6, it removes 9, 8 and 7. If the stream is as long as the old
    // content or longer, the loop does not run.
    for (int i = held; i > static_cast<int>(stream.size()); --i) {
        lua_pushnil(L);
        lua_rawseti(L, list, i);
    }
    // Both loops leave the stack level, so the table is on top and is the value returned.
    return 1;
}

// Reads the vertices with ReadVertices, so a table filled by GetUIVertexStream can be edited and
// passed back here.
int AddUIVertexTriangleStream(lua_State* L) {
    Args a(L);
    auto& vh = a.Self<VertexHelper>();
    vh.AddUIVertexTriangleStream(ReadVertices(L, 2));
    return 0;
}

}  // namespace

// The hand-written functions are those with optional arguments, overloads or lists; the others are
// bound directly. Both classes have New, so scripts can make their own vertices and helpers.
void RegisterMesh(lua_State* L) {
    ClassBuilder(L, "Engine.UI.UIVertex")
        .Type<UIVertex>()
        .New(NewVertex)
        .Field<&UIVertex::position>("position")
        .Field<&UIVertex::color>("color")
        .Field<&UIVertex::uv0>("uv0");
    ClassBuilder(L, "Engine.UI.VertexHelper")
        .Type<VertexHelper>()
        .New(NewVertexHelper)
        .Property("currentVertCount", Bind<&VertexHelper::currentVertCount>)
        .Property("currentIndexCount", Bind<&VertexHelper::currentIndexCount>)
        .Method("Clear", Bind<&VertexHelper::Clear>)
        .Method("AddVert", AddVert)
        .Method("AddTriangle", Bind<&VertexHelper::AddTriangle>)
        .Method("AddUIVertexQuad", AddUIVertexQuad)
        .Method("PopulateUIVertex", PopulateUIVertex)
        .Method("SetUIVertex", Bind<&VertexHelper::SetUIVertex>)
        .Method("GetUIVertexStream", GetUIVertexStream)
        .Method("AddUIVertexTriangleStream", AddUIVertexTriangleStream);
}

}  // namespace Lua::Api
