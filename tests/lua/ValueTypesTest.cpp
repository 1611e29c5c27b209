// Script value types: the operators of Engine.Vector2/3/4, Color and Quaternion, and their crossings of the
// C++ boundary in both directions.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "lua/binding/Binding.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// Reads a value with the binding layer's argument reader and pushes it back, as engine properties do.
int EchoVector2(lua_State* L) {
    // Args raises a Lua error naming argument 1 when the value is not a table, so Push only sees a
    // value that was read successfully.
    Lua::Push(L, Lua::Args(L).Vector2(1));
    return 1;
}
int EchoVector3(lua_State* L) {
    Lua::Push(L, Lua::Args(L).Vector3(1));
    return 1;
}
int EchoColor(lua_State* L) {
    Lua::Push(L, Lua::Args(L).Color(1));
    return 1;
}
int PushedVector3(lua_State* L) {
    // All three numbers are exact in binary floating point, so the printed text cannot vary
    // through rounding.
    Lua::Push(L, Engine::Vector3{1.5f, -2, 0.25f});
    return 1;
}

// The class name and the names given here reach scripts as `Echo.Vector3` and so on. The error
// texts checked in the last test contain them, so renaming one changes those messages.
void RegisterEcho(lua_State* L) {
    Lua::ClassBuilder(L, "Echo")
        .Static("Vector2", EchoVector2)
        .Static("Vector3", EchoVector3)
        .Static("Color", EchoColor)
        .Static("Pushed", PushedVector3);
}

// GoogleTest builds a new fixture for each test, so globals that one test sets in Lua do not reach
// the next.
class ValueTypes : public ::testing::Test {
protected:
    // Declared before `state`, so the capture is in place while the state is created and is
    // destroyed only after the fixture has released its own reference to the state.
    LuaTest::LogCapture log;
    std::shared_ptr<Lua::LuaState> state = LuaTest::BoundState({RegisterEcho});
};

// Each expression is evaluated in Lua and compared as text, which checks the operator and the
// type's tostring together.
TEST_F(ValueTypes, OperatorsGiveTheirResults) {
    struct Case {
        const char* expression;
        const char* expected;  // tostring of the result
    };
    // Vectors and colours print two decimals and quaternions five. Quaternion.Euler(0, 90, 0)
    // holds the sine and cosine of half the angle, 45 degrees, hence 0.70711 twice. Rotated
    // results go through `near` because trigonometry leaves tiny errors that would break an exact
    // `==`. Lua's `*` groups from the left, so two quarter turns about y are composed first and
    // then take (0, 0, 1) to (0, 0, -1). In a product of quaternions the rightmost turn acts
    // first, which is why z stands last in the matching Euler case.
    const Case cases[] = {
        // Vector3: each operator with a vector, with a number, and the number on either side of `*`
        {"V3.New(1, 2, 3) + V3.New(10, 20, 30)", "(11.00, 22.00, 33.00)"},
        {"V3.New(1, 2, 3) + 1", "(2.00, 3.00, 4.00)"},
        {"V3.New(1, 2, 3) + { x = 1, y = 1, z = 1 }", "(2.00, 3.00, 4.00)"},
        {"V3.New(1, 2, 3) - V3.New(3, 2, 1)", "(-2.00, 0.00, 2.00)"},
        {"V3.New(1, 2, 3) - 1", "(0.00, 1.00, 2.00)"},
        {"V3.New(1, 2, 3) * 2", "(2.00, 4.00, 6.00)"},
        {"2 * V3.New(1, 2, 3)", "(2.00, 4.00, 6.00)"},
        {"V3.New(1, 2, 3) * V3.New(2, 3, 4)", "(2.00, 6.00, 12.00)"},
        {"V3.New(2, 4, 6) / 2", "(1.00, 2.00, 3.00)"},
        {"V3.New(2, 4, 6) / V3.New(2, 4, 3)", "(1.00, 1.00, 2.00)"},
        {"-V3.New(1, -2, 3)", "(-1.00, 2.00, -3.00)"},
        {"V3.New(1, 2, 3) == V3.New(1, 2, 3)", "true"},
        {"V3.New(1, 2, 3) == V3.New(1, 2, 4)", "false"},
        {"V3.New(1, 2, 3) ~= V3.New(1, 2, 4)", "true"},
        {"V3.New(3, 4, 12):Magnitude()", "13"},
        {"V3.Distance(V3.New(1, 1, 1), { x = 4, y = 5, z = 1 })", "5"},
        {"V3.New()", "(0.00, 0.00, 0.00)"},
        {"V3.New(1)", "(1.00, 0.00, 0.00)"},
        {"V3.up + V3.one", "(1.00, 2.00, 1.00)"},
        {"V3.zero", "(0.00, 0.00, 0.00)"},
        // Vector2
        {"V2.New(1, 2) + V2.New(3, 4)", "(4.00, 6.00)"},
        {"V2.New(1, 2) - 1", "(0.00, 1.00)"},
        {"3 * V2.New(1, 2)", "(3.00, 6.00)"},
        {"V2.New(1, 2) / V2.New(2, 4)", "(0.50, 0.50)"},
        {"-V2.New(1, 2)", "(-1.00, -2.00)"},
        {"V2.New(1, 2) == V2.New(1, 2)", "true"},
        {"V2.New(3, 4):Magnitude()", "5"},
        {"V2.Distance(V2.zero, V2.New(6, 8))", "10"},
        {"V2.one", "(1.00, 1.00)"},
        // Vector4
        {"V4.New(1, 2, 3, 4) + V4.New(4, 3, 2, 1)", "(5.00, 5.00, 5.00, 5.00)"},
        {"V4.New(1, 2, 3, 4) * 0.5", "(0.50, 1.00, 1.50, 2.00)"},
        {"V4.New(1, 2, 3, 4) - V4.one", "(0.00, 1.00, 2.00, 3.00)"},
        {"V4.New(2, 4, 6, 8) / 2", "(1.00, 2.00, 3.00, 4.00)"},
        {"-V4.New(1, 2, 3, 4) == V4.New(-1, -2, -3, -4)", "true"},
        {"V4.New(1, 1, 1, 1):Magnitude()", "2"},
        {"V4.zero", "(0.00, 0.00, 0.00, 0.00)"},
        // Color: alpha defaults to 1
        {"C.New(0.5, 0.25)", "(0.50, 0.25, 0.00, 1.00)"},
        {"C.New(0.5, 0.5, 0.5, 1) + C.New(0.25, 0, 0.5, 0)", "(0.75, 0.50, 1.00, 1.00)"},
        {"C.New(1, 1, 1, 1) - C.New(0.5, 0, 0.25, 0.5)", "(0.50, 1.00, 0.75, 0.50)"},
        {"C.New(1, 0.5, 0.5, 1) * 0.5", "(0.50, 0.25, 0.25, 0.50)"},
        {"C.New(1, 0.5, 0.5, 1) * C.New(0.5, 0.5, 1, 1)", "(0.50, 0.25, 0.50, 1.00)"},
        {"C.New(1, 0.5, 0.5, 1) / 2", "(0.50, 0.25, 0.25, 0.50)"},
        {"C.New(1, 0, 0, 1) == C.New(1, 0, 0)", "true"},
        // Quaternion: composing rotations and rotating vectors (`near`: every field within 1e-6)
        {"Q.identity", "(0.00000, 0.00000, 0.00000, 1.00000)"},
        {"Q.New()", "(0.00000, 0.00000, 0.00000, 1.00000)"},
        {"Q.Euler(0, 90, 0)", "(0.00000, 0.70711, 0.00000, 0.70711)"},
        {"near(Q.Euler(0, 90, 0) * V3.New(0, 0, 1), V3.New(1, 0, 0))", "true"},
        {"near(Q.Euler(90, 0, 0) * V3.New(0, 0, 1), V3.New(0, -1, 0))", "true"},
        {"near(Q.Euler(0, 0, 90) * { x = 1, y = 0, z = 0 }, V3.New(0, 1, 0))", "true"},
        {"getmetatable(Q.identity * V3.one) == getmetatable(V3.zero)", "true"},
        {"near(Q.Euler(0, 45, 0) * Q.Euler(0, 45, 0), Q.Euler(0, 90, 0))", "true"},
        {"near(Q.Euler(0, 90, 0) * Q.Euler(0, 90, 0) * V3.New(0, 0, 1), V3.New(0, 0, -1))", "true"},
        {"Q.identity * Q.Euler(30, 0, 0) == Q.Euler(30, 0, 0)", "true"},
        // Euler turns about z, then x, then y.
        {"near(Q.Euler(30, 60, 45), Q.Euler(0, 60, 0) * Q.Euler(30, 0, 0) * Q.Euler(0, 0, 45))", "true"},
        {"near(Q.Euler(30, 60, 45), Q.Euler(0, 0, 45) * Q.Euler(30, 0, 0) * Q.Euler(0, 60, 0))", "false"},
    };
    // The short names and `near` are globals so that the chunks evaluated afterwards can see them.
    // `near` reads a missing field as 0, which lets one function compare vectors, which have no w,
    // as well as quaternions. It would also accept operands of different types, so the result's
    // type is checked by a separate metatable case.
    state->DoString(
        "V2, V3, V4, C, Q = Engine.Vector2, Engine.Vector3, Engine.Vector4, Engine.Color, Engine.Quaternion\n"
        "function near(a, b)\n"
        "  for _, f in ipairs({ 'x', 'y', 'z', 'w' }) do\n"
        "    if math.abs((a[f] or 0) - (b[f] or 0)) > 1e-6 then return false end\n"
        "  end\n"
        "  return true\n"
        "end\n");
    for (const Case& c : cases) {
        // Puts the expression into the failure output, since all cases share the one EXPECT_EQ
        // below.
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Eval(*state, std::string("return ") + c.expression), c.expected);
    }
}

// Operators must return ordinary tables that carry the type's metatable, because further operators
// and tostring depend on it.
TEST_F(ValueTypes, ResultsAreTablesOfTheirTypeAndConstantsAreFreshEachTime) {
    EXPECT_EQ(Eval(*state,
                   "local v = Engine.Vector3.New(1, 2, 3) + 1 "
                   "return type(v) .. ' ' .. tostring(getmetatable(v) == getmetatable(Engine.Vector3.zero))"),
              "table true");
    // Value tables can be changed, so a shared `zero` would stay altered after `z.x = 5`. Reading
    // the constant again must give a new table with x at 0.
    EXPECT_EQ(Eval(*state, "local z = Engine.Vector3.zero z.x = 5 return Engine.Vector3.zero.x"), "0");
    // Assigning a field takes effect in later operators: x is 7 + 7 = 14, while y stays 2 + 2 = 4.
    EXPECT_EQ(Eval(*state, "local v = Engine.Vector2.New(1, 2) v.x = 7 return v + v"), "(14.00, 4.00)");
}

// A number is accepted on the right of `+` but not on the left. Numbers have no metatable by
// default, so for `1 + v` Lua calls the vector's own handler with the number as first operand, and
// the handler has to refuse it.
TEST_F(ValueTypes, MisuseRaisesALuaError) {
    const char* const misuses[] = {
        "return 1 + Engine.Vector3.New(1, 2, 3)",                         // a number on the left of +
        "return Engine.Vector3.New(1, 2, 3) + Engine.Vector2.New(1, 2)",  // no z to add
        "return Engine.Vector3.New(1, 2, 3) + 'a'",
    };
    for (const char* code : misuses) {
        SCOPED_TRACE(code);
        // Only the presence of an error is required; the wording for these operators is left open.
        EXPECT_NE(ErrorOf(*state, code), "");
    }
}

// Covers both directions: what a C++ push looks like to a script, and which tables the argument
// reader accepts. The reader goes by field names, not by the metatable.
TEST_F(ValueTypes, CrossTheBoundaryAsTypedTablesAndPlainTablesAreRead) {
    struct Case {
        const char* expression;
        const char* expected;
    };
    // The defaults of the reader differ from those of the constructor. `Echo.Color({ r = 0.5 })`
    // fills the missing g and b with 1, whereas `Color.New(0.5, 0.25)` sets the missing b to 0. A
    // Vector3 read as a Vector2 simply loses its z.
    const Case cases[] = {
        // C++ pushes a table with the type's metatable, so its operators work on it.
        {"Echo.Pushed()", "(1.50, -2.00, 0.25)"},
        {"Echo.Pushed() + Engine.Vector3.one", "(2.50, -1.00, 1.25)"},
        {"getmetatable(Echo.Pushed()) == getmetatable(Engine.Vector3.zero)", "true"},
        {"Echo.Vector3(Engine.Vector3.New(1, 2, 3)) == Engine.Vector3.New(1, 2, 3)", "true"},
        // Any table with the fields is read; missing vector fields are 0, missing colour fields 1.
        {"Echo.Vector3({ x = 4, z = 6 })", "(4.00, 0.00, 6.00)"},
        {"Echo.Vector2({ y = 2.5 })", "(0.00, 2.50)"},
        {"Echo.Vector2(Engine.Vector3.New(1, 2, 3))", "(1.00, 2.00)"},
        {"Echo.Color({ r = 0.5 })", "(0.50, 1.00, 1.00, 1.00)"},
        {"Echo.Color(Engine.Color.New(0.25, 0.5, 0.75, 0))", "(0.25, 0.50, 0.75, 0.00)"},
        {"getmetatable(Echo.Color({})) == getmetatable(Engine.Color.New())", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Eval(*state, std::string("return ") + c.expression), c.expected);
    }
    // Operators spread a number over all fields, but the argument reader does not: a lone 3 is
    // refused. The whole message is compared, including the argument's position, the registered
    // function name, and the expected and received types.
    EXPECT_EQ(ErrorOf(*state, "Echo.Vector3(3)"),
              "bad argument #1 to 'Echo.Vector3' (Vector3 expected, got number)");
    EXPECT_EQ(ErrorOf(*state, "Echo.Color('red')"),
              "bad argument #1 to 'Echo.Color' (Color expected, got string)");
}

}  // namespace
