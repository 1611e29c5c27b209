// Bound functions made from C++ members (Lua::Bind, Lua::Get, Lua::Set, ClassBuilder::Field, and the
// reference adapters GetRef/SetRef, GetRefList/SetRefList): arguments read and checked by their C++ types,
// results pushed, misuse refused naming the function.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "LuaTestSupport.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "lua/binding/Binding.h"
#include "lua/binding/ObjectList.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// Binds a small C++ class to Lua and checks the bindings from script code. RegisterMeter maps the
// members of Meter to Lua names, and the fixture builds a state with that binding and a global m
// for the scripts to work on. The tests then evaluate snippets and compare the resulting text or
// the error message. Since m lives as long as its fixture, snippets in one test see what earlier
// ones left behind.
enum class Mode { Off = 0, Slow = 1, Fast = 2 };

// A plain class bound only for these tests, one member per kind of signature.
struct Meter {
    int count = 0;
    // Narrower than a Lua number, so that the range check has something to refuse: 70000 and -1
    // lie outside 0 to 65535.
    uint16_t port = 0;
    std::string label = "none";
    Mode mode = Mode::Off;
    // Holds a reference that reads as nil in Lua after its object is destroyed, unlike a raw
    // pointer, which would dangle.
    Engine::Ref<Engine::GameObject> target;
    std::vector<Engine::Ref<Engine::GameObject>> crowd;
    Engine::Events::Event<int> changed;

    void Add(int n) { count += n; }
    // The cast drops the fraction: with count 3, Sum(4, 2.9) is 3 + 4 + 2 = 9.
    int Sum(int a, double b) const { return count + a + static_cast<int>(b); }
    // An optional parameter may be left out or passed as nil; both reach here as an empty optional
    // and print "nil".
    std::string Join(const std::string& a, std::optional<std::string> b) const {
        return a + "|" + b.value_or("nil");
    }
    // The vector argument can come from a plain table with x, y and z or from a bound Vector3.
    Engine::Vector3 Scaled(Engine::Vector3 v, float s) const { return v * s; }
    bool IsEmpty() const noexcept { return count == 0; }
    Mode GetMode() const { return mode; }
    // The enum crosses as its number: writing 2 stores Fast, and GetMode gives 2 back.
    void SetMode(Mode m) { mode = m; }
    // 2^60 does not fit in 32 bits, so a narrowed result would show; the test expects all 19
    // digits.
    int64_t Big() const { return int64_t(1) << 60; }
    // A pointer parameter accepts nil as a null pointer, which is why this handles the empty case.
    // The reference in NameOfRef cannot be null, so there the binding refuses nil before the call.
    std::string NameOf(Engine::GameObject* go) const { return go ? go->name() : "nobody"; }
    std::string NameOfRef(const Engine::GameObject& go) const { return go.name(); }
    static int Twice(int n) { return 2 * n; }
    static Engine::GameObject* Find(const std::string& name) { return Engine::GameObject::Find(name); }
    // Returned by reference, the transform must reach Lua as the same object that the game
    // object's own property gives, which the test checks with ==.
    static Engine::Transform& TransformOf(Engine::GameObject& go) { return go.transform(); }
};

// Lua's constructor for the class: PushOwned takes over the unique_ptr, and the returned 1 tells
// Lua that one result is on the stack.
int NewMeter(lua_State* L) {
    Lua::PushOwned(L, std::make_unique<Meter>());
    return 1;
}

// Fills in the Lua side of Meter. A property given a getter alone, like label, refuses writes.
// Names registered with Method take the object as their first argument, those with Static have
// none.
void RegisterMeter(lua_State* L) {
    Lua::ClassBuilder(L, "Test.Meter")
        .Type<Meter>()
        .New(NewMeter)
        .Field<&Meter::count>("count")
        .Field<&Meter::port>("port")
        .Property("label", Lua::Get<&Meter::label>)
        .Property("target", Lua::GetRef<&Meter::target>, Lua::SetRef<&Meter::target>)
        .Property("crowd", Lua::GetRefList<&Meter::crowd>, Lua::SetRefList<&Meter::crowd>)
        .Property("mode", Lua::Bind<&Meter::GetMode>, Lua::Bind<&Meter::SetMode>)
        .Property("changed", Lua::GetEvent<&Meter::changed>, Lua::SetEvent<&Meter::changed>)
        .Method("Add", Lua::Bind<&Meter::Add>)
        .Method("Sum", Lua::Bind<&Meter::Sum>)
        .Method("Join", Lua::Bind<&Meter::Join>)
        .Method("Scaled", Lua::Bind<&Meter::Scaled>)
        .Method("IsEmpty", Lua::Bind<&Meter::IsEmpty>)
        .Method("Big", Lua::Bind<&Meter::Big>)
        .Method("NameOf", Lua::Bind<&Meter::NameOf>)
        .Method("NameOfRef", Lua::Bind<&Meter::NameOfRef>)
        .Static("Twice", Lua::Bind<&Meter::Twice>)
        .Static("Find", Lua::Bind<&Meter::Find>)
        .Static("TransformOf", Lua::Bind<&Meter::TransformOf>);
}

// Gives each test a fresh world and Lua state. Members are destroyed in reverse order, so the Lua
// state member is released before the world whose objects scripts may refer to.
class Adapters : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::GameObject::Create("Probe");
        // No local here: m must be a global to be visible to the later snippets.
        state->DoString("m = Test.Meter.New()");
    }
    LuaTest::LogCapture log;
    Engine::World world;
    std::shared_ptr<Lua::LuaState> state = LuaTest::BoundState({RegisterMeter});
};

TEST_F(Adapters, CallsConvertArgumentsAndResultsByTheirTypes) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // The rows share one m and run in order. The first leaves count at 7, the second sets it to 3,
    // and the IsEmpty row relies on m no longer being at zero while a new Meter is.
    const Case cases[] = {
        {"m:Add(5) m:Add(2) return m.count", "7"},
        {"m.count = 3 return m:Sum(4, 2.9)", "9"},
        {"return m:Join('a', 'b')", "a|b"},
        {"return m:Join('a')", "a|nil"},
        {"return m:Join(12, nil)", "12|nil"},
        {"return m:Scaled({ x = 1, y = 2, z = 3 }, 2)", "(2.00, 4.00, 6.00)"},
        {"return m:Scaled(Engine.Vector3.one, 0.5) + Engine.Vector3.one", "(1.50, 1.50, 1.50)"},
        {"return Test.Meter.New():IsEmpty() and not m:IsEmpty()", "true"},
        {"m.mode = 2 return m.mode", "2"},
        {"return m:Big()", "1152921504606846976"},
        {"return m:NameOf(Engine.GameObject.Find('Probe'))", "Probe"},
        {"return m:NameOf(nil)", "nobody"},
        {"return m:NameOfRef(Engine.GameObject.Find('Probe'))", "Probe"},
        {"return Test.Meter.Twice(21)", "42"},
        {"return Test.Meter.Find('Probe') == Engine.GameObject.Find('Probe')", "true"},
        {"return Test.Meter.Find('Nobody')", "nil"},
        {"return Test.Meter.TransformOf(Engine.GameObject.Find('Probe')) == "
         "Engine.GameObject.Find('Probe').transform",
         "true"},
        {"m.port = 8080 return m.port", "8080"},
        {"return m.label", "none"},
    };
    for (const Case& c : cases) {
        // Puts the snippet into a failure message, since all rows fail at the same source line.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Eval(*state, c.code), c.expected);
    }
}

TEST_F(Adapters, MisuseIsRefusedNamingTheFunctionAndTheFirstBadArgument) {
    struct Case {
        const char* code;
        const char* error;
    };
    // Argument numbers include the object itself, so the 'x' in m:Add('x') is #2. The last row
    // calls Add with a dot, which makes 5 the object and the error #1. Where two arguments are
    // bad, as in m:Sum('a', 'b'), the first is named.
    const Case cases[] = {
        {"m:Add('x')", "bad argument #2 to 'Test.Meter:Add' (number expected, got string)"},
        {"m:Add(1e10)", "bad argument #2 to 'Test.Meter:Add' (32-bit integer expected, got number)"},
        {"m:Sum('a', 'b')", "bad argument #2 to 'Test.Meter:Sum' (number expected, got string)"},
        {"m:Sum(1, 'b')", "bad argument #3 to 'Test.Meter:Sum' (number expected, got string)"},
        {"m:Join({})", "bad argument #2 to 'Test.Meter:Join' (string expected, got table)"},
        {"m:Scaled(1, 2)", "bad argument #2 to 'Test.Meter:Scaled' (Vector3 expected, got number)"},
        {"m:NameOf(m)", "bad argument #2 to 'Test.Meter:NameOf' (wrong kind of object: Test.Meter)"},
        {"m:NameOfRef(nil)", "bad argument #2 to 'Test.Meter:NameOfRef' (object expected, got nil)"},
        {"m.port = 70000",
         "bad argument #2 to 'Test.Meter.port' (integer from 0 to 65535 expected, got 70000)"},
        {"m.port = -1", "bad argument #2 to 'Test.Meter.port' (integer from 0 to 65535 expected, got -1)"},
        {"m.count = true", "bad argument #2 to 'Test.Meter.count' (number expected, got boolean)"},
        {"m.label = 'x'", "property Test.Meter.label is read-only"},
        {"local add = m.Add add(5, 1)", "bad argument #1 to 'Test.Meter:Add' (wrong kind of object: number)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorOf(*state, c.code), c.error);
    }
    // The refused writes changed nothing.
    EXPECT_EQ(Eval(*state, "return m.port .. ' ' .. m.count"), "0 0");
}

// A reference reads as its object, or nil once that is destroyed; a list of them is written from a table or
// a list view, and a list with one item of the wrong kind is refused whole.
TEST_F(Adapters, ReferenceFieldsAndListsReadTheirObjectsWhileTheyLive) {
    Engine::GameObject& other = Engine::GameObject::Create("Other");
    state->DoString("p = Engine.GameObject.Find('Probe') o = Engine.GameObject.Find('Other')");
    EXPECT_EQ(Eval(*state, "m.target = o return m.target == o"), "true");
    // The view counts from 0 although the Lua table counts from 1: p is crowd[0] and o is
    // crowd[1].
    EXPECT_EQ(Eval(*state, "m.crowd = { p, o } return m.crowd.Count .. ' ' .. m.crowd[1].name"), "2 Other");
    // Here the source is a view of the very list being written; a setter that cleared the list
    // before reading it would leave nothing.
    EXPECT_EQ(Eval(*state, "m.crowd = m.crowd return m.crowd[0].name .. ' ' .. #m.crowd"), "Probe 2");
    // The error counts items from 1, as the Lua table does, so m is item 2. Its valid first item
    // must not be stored either.
    EXPECT_EQ(ErrorOf(*state, "m.crowd = { o, m }"),
              "bad argument #2 to 'Test.Meter.crowd' (item 2 is of the wrong kind)");
    EXPECT_EQ(ErrorOf(*state, "m.crowd = 'p'"),
              "bad argument #2 to 'Test.Meter.crowd' (a list or a table expected)");
    EXPECT_EQ(ErrorOf(*state, "m.target = m"),
              "bad argument #2 to 'Test.Meter.target' (wrong kind of object: Test.Meter)");
    // Two entries and the old target remain after the three refused writes.
    EXPECT_EQ(Eval(*state, "return m.crowd.Count .. ' ' .. tostring(m.target == o)"), "2 true");
    // Destroys at once, so the next line already sees the references as nil. The list keeps its
    // length of 2: a dead entry reads as nil but is not removed.
    Engine::Object::DestroyImmediate(&other);
    EXPECT_EQ(
        Eval(*state, "return tostring(m.crowd[1]) .. ' ' .. tostring(m.target) .. ' ' .. m.crowd.Count"),
        "nil nil 2");
    EXPECT_EQ(Eval(*state, "m.target = p m.crowd = {} return m.target.name .. ' ' .. m.crowd.Count"),
              "Probe 0");
    EXPECT_EQ(Eval(*state, "m.target = nil return m.target"), "nil");
}

// An event member reads as its own listener list; assigned an event of its kind, it shares that list, so
// listeners added through either reach both; anything else is refused and the event stays.
TEST_F(Adapters, EventFieldsShareTheListAScriptAssigns) {
    // The 'old' listener sits on the list m.changed had before the assignment, so it must stay
    // silent afterwards.
    state->DoString(
        "heard = '' "
        "m.changed:AddListener(function(n) heard = heard .. 'old' .. n .. ' ' end) "
        "e = Engine.Events.EventInt.New() "
        "e:AddListener(function(n) heard = heard .. 'e' .. n .. ' ' end)");
    // After the assignment both names reach one list holding the 'e' and 'm' listeners. Invoking
    // through e with 1 gives "e1 m1 ", through m.changed with 2 gives "e2 m2 ".
    EXPECT_EQ(Eval(*state,
                   "m.changed = e m.changed:AddListener(function(n) heard = heard .. 'm' .. n .. ' ' end) "
                   "e:Invoke(1) m.changed:Invoke(2) return heard"),
              "e1 m1 e2 m2 ");
    // An event without arguments is another kind than the int event of the member, so it is
    // refused although it is an event.
    EXPECT_EQ(ErrorOf(*state, "m.changed = Engine.Events.Event.New()"),
              "bad argument #2 to 'Test.Meter.changed' (event expected, got Engine.Events.Event)");
    EXPECT_EQ(ErrorOf(*state, "m.changed = nil"),
              "bad argument #2 to 'Test.Meter.changed' (event expected, got nil)");
    // The count of 2 shows that the refused assignments neither replaced the shared list nor
    // dropped a listener.
    EXPECT_EQ(Eval(*state, "heard = '' m.changed:Invoke(3) return heard .. m.changed.listenerCount"),
              "e3 m3 2");
}

}  // namespace
