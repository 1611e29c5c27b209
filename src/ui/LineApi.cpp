// Script face of Helper.Line: its three constructors, its setters (a script's points are copied, so every
// SetPoints from a script commits) and Helper.LineType.
#include "ui/LineApi.h"

#include <optional>
#include <string>

#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"
#include "ui/Line.h"

namespace Lua::Api {
namespace {

using Helper::Line;
using Helper::LineType;

// Turns script arguments into calls on Line. Arguments are checked and converted before a line is
// made or changed, so a bad one raises an ArgError and leaves an existing line as it was. TypeArg
// and PointsArg hold the checks that the constructor and the setters share; the rules about the
// values themselves, such as two points at least, stay in Line's commit.
LineType TypeArg(const Args& a, int i) {
    if (a.Type(i) != LUA_TNUMBER) throw ArgError(i, "Helper.LineType expected, got " + KindName(a.L(), i));
    const int n = a.Int(i);
    // A cast alone would let a number such as 5 through as a type that is neither solid nor
    // dashed.
    if (n != static_cast<int>(LineType::Normal) && n != static_cast<int>(LineType::Dashed))
        throw ArgError(i, "Helper.LineType has no value " + std::to_string(n));
    return static_cast<LineType>(n);
}

// nil is no points; a 1-based table (or a list view) of vectors is copied.
Line::Points PointsArg(lua_State* L, int index) {
    // The null goes on to the line, whose commit logs too few points and stops drawing it.
    if (Args(L).IsNone(index)) return nullptr;
    return std::make_shared<std::vector<Engine::Vector3>>(ReadListArg<Engine::Vector3>(
        L, index, "an array of vectors expected",
        [](lua_State* S) -> std::optional<Engine::Vector3> {
            if (!lua_istable(S, -1)) return std::nullopt;
            // The element being read is on top of the stack; lua_gettop gives its place as a
            // positive index, which stays right if more values are pushed while its parts are
            // read.
            return Args(S).Vector3(lua_gettop(S));
        },
        [](int i) { return "point " + std::to_string(i) + " is not a vector"; }));
}

int New(lua_State* L) {
    Args a(L);
    // The empty call has its own path because Line's default points and length 1 differ from the
    // 0.2 used when only the length is left out.
    if (a.Count() == 0) {
        PushShared(L, Line::Create());
        return 1;
    }
    if (a.Count() != 2 && a.Count() != 3)
        throw ArgError(a.Count(),
                       "Helper.Line.New takes no arguments, (type, points) or (type, points, length)");
    const LineType type = TypeArg(a, 1);
    Line::Points points = PointsArg(L, 2);
    const float length = static_cast<float>(a.Number(3, 0.2));
    PushShared(L, Line::Create(type, std::move(points), length));
    return 1;
}

int SetType(lua_State* L) {
    Args a(L);
    // The line itself is argument 1, so a method's first own argument is number 2; in New, which
    // has no line yet, they start at 1.
    a.Self<Line>().SetType(TypeArg(a, 2));
    return 0;
}

int SetPoints(lua_State* L) {
    Args a(L);
    Line& line = a.Self<Line>();
    line.SetPoints(PointsArg(L, 2));
    return 0;
}

int SetLength(lua_State* L) {
    Args a(L);
    a.Self<Line>().SetLength(static_cast<float>(a.Number(2)));
    return 0;
}

int GetLength(lua_State* L) {
    Push(L, Args(L).Self<Line>().GetLength());
    return 1;
}

int Clear(lua_State* L) {
    Args(L).Self<Line>().Clear();
    return 0;
}

}  // namespace

void RegisterLine(lua_State* L) {
    RegisterEnum(
        L, "Helper.LineType",
        {{"Normal", static_cast<int>(LineType::Normal)}, {"Dashed", static_cast<int>(LineType::Dashed)}},
        true);
    ClassBuilder(L, "Helper.Line")
        .Type<Line>()
        .New(New)
        .Method("SetType", SetType)
        .Method("SetPoints", SetPoints)
        .Method("SetLength", SetLength)
        .Method("GetLength", GetLength)
        .Method("Clear", Clear);
}

}  // namespace Lua::Api
