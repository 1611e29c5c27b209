// The binding layer's conventions, seen from scripts: members, read-only properties, errors, overloads,
// enumerations, list views, engine objects and their liveness.
#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"
#include "shell/BuildSettings.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// A plain class bound only for these tests.
struct Gadget {
    int count = 0;
    std::string label = "none";
};

// The unique_ptr is handed over to the Lua side, so nothing here frees the gadget. The return
// value of this and the other bound functions is the number of results left on the stack.
int GadgetNew(lua_State* L) {
    Lua::PushOwned(L, std::make_unique<Gadget>());
    return 1;
}

// Registers Test.Gadget and Test.Color in one state. For properties and methods the object is
// argument 1, so the first value a script passes is argument 2; the tests check error texts that
// use this numbering.
void RegisterGadget(lua_State* L) {
    Lua::ClassBuilder(L, "Test.Gadget")
        .Type<Gadget>()
        .New(GadgetNew)
        .Property(
            "count",
            [](lua_State* L) {
                Lua::Push(L, Lua::Args(L).Self<Gadget>().count);
                return 1;
            },
            [](lua_State* L) {
                // A value that is not a number makes Int raise the "number expected" error, so
                // count keeps its old value.
                Lua::Args a(L);
                a.Self<Gadget>().count = a.Int(2);
                return 0;
            })
        .Property("label",
                  [](lua_State* L) {
                      Lua::Push(L, Lua::Args(L).Self<Gadget>().label);
                      return 1;
                  })
        .Method("Fail", [](lua_State*) -> int { throw std::runtime_error("Message cannot be null."); })
        .Method("Describe",
                [](lua_State* L) {
                    // Each signature has one letter per argument, the object included: o for the
                    // object, s for a string, n for a number, b for a boolean. Describe('x', true)
                    // therefore matches "osb" and not "os", because the number of arguments must
                    // fit as well as their kinds.
                    return Lua::Overloaded(L, {{"o",
                                                [](lua_State* L) {
                                                    Lua::Push(L, "none");
                                                    return 1;
                                                }},
                                               {"os",
                                                [](lua_State* L) {
                                                    Lua::Push(L, "text:" + Lua::Args(L).String(2));
                                                    return 1;
                                                }},
                                               {"on",
                                                [](lua_State* L) {
                                                    Lua::Push(L, "number");
                                                    return 1;
                                                }},
                                               {"osb", [](lua_State* L) {
                                                    Lua::Push(L, "text and flag");
                                                    return 1;
                                                }}});
                })
        .Method("Add",
                [](lua_State* L) {
                    // With count 0, Add(1, 2) gives 0 + 1 + 2 = 3, and Add(1) gives 0 + 1 + 10 =
                    // 11 through the default.
                    Lua::Args a(L);
                    // The second addend may be left out.
                    Lua::Push(L, a.Self<Gadget>().count + a.Int(2) + a.Int(3, 10));
                    return 1;
                })
        .Static("Numbers",
                [](lua_State* L) {
                    // PushList gives a view with Count, PushArray one with Length. Asking a list
                    // for Length yields nil, so the two calls are not interchangeable for scripts.
                    Lua::PushList(L, std::vector<int>{10, 20, 30});
                    return 1;
                })
        .Static("Names",
                [](lua_State* L) {
                    Lua::PushArray(L, std::vector<std::string>{"a", "b"});
                    return 1;
                })
        .DelegateType("Callback");
    // The values leave a gap on purpose for the checks: 4 is Blue's value and not its position, so
    // IntToEnum(4) has to work on values.
    Lua::RegisterEnum(L, "Test.Color", {{"Red", 1}, {"Blue", 4}});
}

// Gives each test a fresh state with the bindings and the gadget registered on top. Members are
// destroyed in reverse order, so the state goes before the world whose objects scripts may hold,
// and the log capture outlives both.
class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        BuildSettings::Reset();
        state = LuaTest::BoundState();
        RegisterGadget(state->L());
    }
    // Build settings and the quit request are static and outlive the fixture. Without these resets
    // the channel 'tolmar' or the exit code 3 set by one test would still be there in the next.
    void TearDown() override {
        state->Dispose();
        BuildSettings::Reset();
        Engine::Application::ResetQuit();
    }
    LuaTest::LogCapture log;
    Engine::World world;
    std::shared_ptr<Lua::LuaState> state;
};

TEST_F(Binding, ProviderChannelReadsAndWritesAndSubChannelIsReadOnly) {
    EXPECT_EQ(Eval(*state, "return Provider.Channel"), BuildSettings::Channel());
    Eval(*state, "Provider.Channel = 'tolmar'");
    EXPECT_EQ(BuildSettings::Channel(), "tolmar");
    EXPECT_EQ(Eval(*state, "return Provider.Channel"), "tolmar");

    // A refused write must do two things: raise an error naming the full property, and leave the
    // C++ value as it was. The value is kept beforehand to check the second.
    std::string before = BuildSettings::SubChannel();
    EXPECT_NE(ErrorOf(*state, "Provider.SubChannel = 'x'").find("property Provider.SubChannel is read-only"),
              std::string::npos);
    EXPECT_EQ(BuildSettings::SubChannel(), before);
    EXPECT_NE(ErrorOf(*state, "Provider.NoSuchThing = 1").find("Provider has no member NoSuchThing"),
              std::string::npos);
}

TEST_F(Binding, ILogLeavesNoTraceAndHasAConstructor) {
    // The calls include a table argument, so the check also covers values that are not strings or
    // numbers. Comparing the count before and after tolerates lines logged during set-up.
    size_t before = log.lines.size();
    Eval(*state, "ILog.Log('a', 1, {}) ILog.Warning('b') ILog.Error('c')");
    EXPECT_EQ(log.lines.size(), before);
    EXPECT_EQ(Eval(*state, "return ILog.New()"), "ILog");
}

TEST_F(Binding, PropertiesReadAndWriteAsFieldsAndReadOnlyOnesRefuseWrites) {
    EXPECT_EQ(Eval(*state, "local g = Test.Gadget.New() g.count = 7 return g.count"), "7");
    EXPECT_NE(
        ErrorOf(*state, "Test.Gadget.New().label = 'x'").find("property Test.Gadget.label is read-only"),
        std::string::npos);
    // Reading an unknown member of an object gives nil, while writing one on Provider raises an
    // error. A misspelled read therefore goes unnoticed by the binding layer.
    EXPECT_EQ(Eval(*state, "return Test.Gadget.New().unknown"), "nil");
}

TEST_F(Binding, NewExistsOnlyWhereListed) {
    EXPECT_EQ(Eval(*state, "return type(Test.Gadget.New)"), "function");
    EXPECT_EQ(Eval(*state, "return type(Engine.Time.New)"), "nil");
}

TEST_F(Binding, ACppExceptionBecomesALuaErrorWithItsMessage) {
    // pcall hands back the raw error value, so the equality shows that the exception text arrives
    // alone, without the "file:line:" prefix that Lua's own error function puts before a string.
    EXPECT_EQ(Eval(*state, "local ok, e = pcall(function() Test.Gadget.New():Fail() end) return e"),
              "Message cannot be null.");
    // The state goes on working after the error.
    EXPECT_EQ(Eval(*state, "return Test.Gadget.New():Add(1, 2)"), "3");
}

TEST_F(Binding, MisusedArgumentsRaiseNamingTheFunction) {
    // The colon call passes the gadget as argument 1, which is why 'x' is reported as #2.
    std::string e = ErrorOf(*state, "Test.Gadget.New():Add('x')");
    EXPECT_NE(e.find("bad argument #2 to 'Test.Gadget:Add' (number expected, got string)"), std::string::npos)
        << e;
    EXPECT_NE(ErrorOf(*state, "Test.Gadget.New().count = true").find("number expected"), std::string::npos);
    // A method called with a wrong self.
    e = ErrorOf(*state, "local g = Test.Gadget.New() g.Add(5, 1)");
    // Called with a dot, Add gets 5 in the place of the object. The kind is checked before use, so
    // the number is never treated as a Gadget.
    EXPECT_NE(e.find("bad argument #1 to 'Test.Gadget:Add' (wrong kind of object: number)"),
              std::string::npos)
        << e;
}

TEST_F(Binding, OverloadsAreChosenByNumberAndKindsAndDefaultsMayBeLeftOut) {
    // Each case runs on a new gadget with count 0, so the sums depend on the arguments alone.
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"g:Describe()", "none"},    {"g:Describe('x')", "text:x"},
        {"g:Describe(5)", "number"}, {"g:Describe('x', true)", "text and flag"},
        {"g:Add(1)", "11"},          {"g:Add(1, 2)", "3"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Eval(*state, std::string("local g = Test.Gadget.New() return ") + c.call), c.expected)
            << c.call;
    // A table fits none of the four signatures, and there is no fallback to the nearest one.
    EXPECT_NE(ErrorOf(*state, "Test.Gadget.New():Describe({})").find("no overload takes"), std::string::npos);
}

TEST_F(Binding, EnumerationsAreReadOnlyFieldsWithIntToEnum) {
    EXPECT_EQ(Eval(*state, "return Test.Color.Blue"), "4");
    EXPECT_EQ(Eval(*state, "return Test.Color.IntToEnum(4) == Test.Color.Blue"), "true");
    // Both an existing and a new field are tried because Lua calls __newindex only for keys absent
    // from the table. Protection resting on that alone would let Red be overwritten, and the last
    // read confirms it is still 1.
    EXPECT_NE(ErrorOf(*state, "Test.Color.Red = 3").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf(*state, "Test.Color.Green = 3").find("read-only"), std::string::npos);
    EXPECT_EQ(Eval(*state, "return Test.Color.Red"), "1");
}

TEST_F(Binding, ListsAreZeroBasedViewsWithCountLengthAndToTable) {
    // Views count from 0 while ToTable returns an ordinary Lua table counting from 1: for {10, 20,
    // 30}, l[0] and t[1] are both 10, and l[2] and t[3] are both 30.
    struct Case {
        const char* code;
        const char* expected;
    } cases[] = {
        {"local l = Test.Gadget.Numbers() return l[0]", "10"},
        {"local l = Test.Gadget.Numbers() return l[2]", "30"},
        {"local l = Test.Gadget.Numbers() return l.Count", "3"},
        {"local l = Test.Gadget.Numbers() return #l", "3"},
        {"local l = Test.Gadget.Numbers() return l.Length", "nil"},  // lists have no Length
        {"local a = Test.Gadget.Names() return a.Length", "2"},
        {"local t = Test.Gadget.Numbers():ToTable() return #t .. ':' .. t[1] .. ':' .. t[3]", "3:10:30"},
    };
    for (auto& c : cases) EXPECT_EQ(Eval(*state, c.code), c.expected) << c.code;
    // Valid indices are 0 to 2, so 3 raises an error where a plain table would give nil.
    EXPECT_NE(ErrorOf(*state, "return Test.Gadget.Numbers()[3]").find("out of range"), std::string::npos);
}

TEST_F(Binding, NamedCallbackTypesAreConstructorFunctions) {
    // The named callback type returns the very function it was given, with no wrapper, so a script
    // can still compare it with the original.
    EXPECT_EQ(Eval(*state, "local f = function() end return Test.Gadget.Callback(f) == f"), "true");
    EXPECT_NE(ErrorOf(*state, "Test.Gadget.Callback(3)").find("function expected"), std::string::npos);
}

TEST_F(Binding, EngineObjectsKeepIdentityAndEqualityAndADestroyedOneArrivesAsNil) {
    auto& go = Engine::GameObject::Create("Box");
    // The handle is stored in a global because a local would end with this chunk, and the later
    // chunks need the same handle.
    Eval(*state, "held = Engine.GameObject.Find('Box')");
    // rawequal bypasses __eq, so it proves that both lookups gave the same Lua value, which also
    // makes objects usable as table keys.
    EXPECT_EQ(Eval(*state, "return rawequal(held, Engine.GameObject.Find('Box'))"), "true");
    EXPECT_EQ(Eval(*state, "return held == held.transform.gameObject"), "true");
    EXPECT_EQ(Eval(*state, "return tostring(held)"), "Box (Engine.GameObject)");
    EXPECT_EQ(Eval(*state, "return Engine.IsNull(held)"), "false");

    // The C++ object is gone after this, but the script still holds its handle. Lua never finds a
    // userdata equal to nil, so scripts have to ask Engine.IsNull; reading a field of such a
    // handle raises an error.
    Engine::Object::DestroyImmediate(&go);
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.Find('Box')"), "nil");
    EXPECT_EQ(Eval(*state, "return Engine.IsNull(held)"), "true");
    EXPECT_EQ(Eval(*state, "return tostring(held)"), "null");
    EXPECT_NE(ErrorOf(*state, "return held.name").find("destroyed Engine.GameObject"), std::string::npos);
}

TEST_F(Binding, StaticsOfTheBaseClassAreReachedThroughTheDerivedOneButNotItsNew) {
    Engine::GameObject::Create("Doomed");
    Eval(*state, "Engine.GameObject.DestroyImmediate(Engine.GameObject.Find('Doomed'))");
    EXPECT_EQ(Engine::GameObject::Find("Doomed"), nullptr);
    // The third argument names the base class. Numbers is found through it, but New is not, since
    // an inherited New would build a Gadget under the name of the derived class.
    Lua::ClassBuilder(state->L(), "Test.SubGadget", "Test.Gadget");
    EXPECT_EQ(Eval(*state, "return type(Test.SubGadget.Numbers) .. ' ' .. type(Test.SubGadget.New)"),
              "function nil");
}

TEST_F(Binding, TwoDestroyedObjectsAreEqualAndDifferentLiveOnesAreNot) {
    auto& a = Engine::GameObject::Create("A");
    auto& b = Engine::GameObject::Create("B");
    // Both handles are taken while the objects live, because Find returns nil after they are
    // destroyed and the comparison would then be between two nils.
    Eval(*state, "a, b = Engine.GameObject.Find('A'), Engine.GameObject.Find('B')");
    EXPECT_EQ(Eval(*state, "return a == b"), "false");
    Engine::Object::DestroyImmediate(&a);
    Engine::Object::DestroyImmediate(&b);
    EXPECT_EQ(Eval(*state, "return a == b"), "true");
}

TEST_F(Binding, TransformVectorsAndHierarchyReadAndWrite) {
    auto& parent = Engine::GameObject::Create("Parent");
    auto& child = Engine::GameObject::Create("Child", &parent);
    // A vector property accepts a Vector3 as well as a plain table with x, y and z fields.
    Eval(*state,
         "local t = Engine.GameObject.Find('Child').transform "
         "t.localPosition = Engine.Vector3.New(1, 2, 3) t.localScale = {x = 2, y = 2, z = 2}");
    EXPECT_EQ(child.transform().localPosition(), (Engine::Vector3{1, 2, 3}));
    EXPECT_EQ(child.transform().localScale(), (Engine::Vector3{2, 2, 2}));
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.Find('Child').transform.localPosition.y"), "2");
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.Find('Parent').transform:GetChild(0).gameObject.name"),
              "Child");
    EXPECT_EQ(Eval(*state, "return Engine.GameObject.Find('Parent').transform.childCount"), "1");
    // Children are counted from 0, so with one child the index 1 is already out of range.
    EXPECT_NE(ErrorOf(*state, "Engine.GameObject.Find('Parent').transform:GetChild(1)").find("out of range"),
              std::string::npos);
}

TEST_F(Binding, ScriptsCreateObjectsAndEndTheRunWithAnExitCode) {
    Eval(*state, "local go = Engine.GameObject.New('UIRoot') go:SetActive(false)");
    Engine::GameObject* root = Engine::GameObject::Find("UIRoot");
    EXPECT_EQ(root, nullptr);  // Find skips inactive objects
    // Quit only records the request and its code; the process goes on, and the test reads the code
    // back.
    Eval(*state, "Engine.Application.Quit(3)");
    EXPECT_EQ(Engine::Application::QuitRequested(), 3);
}

TEST_F(Binding, PrintGoesToTheEngineLog) {
    // As in standard Lua, the values are turned into text and joined with tabs, with nil and true
    // written out.
    Eval(*state, "print('hello', 42, nil, true)");
    EXPECT_EQ(log.Count("hello\t42\tnil\ttrue"), 1);
}

TEST_F(Binding, EveryDebugLogKindKeepsTheWholeMessageThroughANul) {
    for (const char* kind : {"Log", "LogWarning", "LogError"}) {
        log.lines.clear();
        // The doubled backslash leaves the escape \0 for Lua to turn into a NUL byte. The expected
        // text is built with its length, 6 + 1 + 5 = 12, because a string made from the pointer
        // alone would stop after "before".
        Eval(*state, std::string("Engine.Debug.") + kind + "('before\\0after')");
        ASSERT_EQ(log.lines.size(), 1u) << kind;
        EXPECT_EQ(log.lines.back().message, std::string("before\0after", 12)) << kind;
    }
}

TEST_F(Binding, DebugLogErrorCarriesTheScriptsTraceback) {
    // The leading @ marks the chunk name as a file name, so Lua reports positions as screen.lua:1.
    // The message itself stays as the script gave it, and the traceback is kept apart in
    // stackTrace.
    state->DoString("function failing() Engine.Debug.LogError('bad state') end failing()", "@screen.lua");
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().message, "bad state");
    EXPECT_EQ(log.lines.back().type, Engine::LogType::Error);
    EXPECT_NE(log.lines.back().stackTrace.find("screen.lua:1: in function 'failing'"), std::string::npos)
        << log.lines.back().stackTrace;
}

}  // namespace
