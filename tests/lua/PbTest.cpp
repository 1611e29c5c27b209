// The "pb" module: descriptor sets, encode and decode of nested, repeated, map, enum and 64-bit fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "LuaTestSupport.h"
#include "engine/FileRead.h"
#include "lua/pb/PbModule.h"

using LuaTest::ErrorOf;
using LuaTest::Eval;

namespace {

// The descriptor set of tests/lua/data/game.proto, compiled once with protoc.
std::string GameDescriptorSet() {
    // Filled on the first call and copied for every later one, so protoc runs once per process. If
    // the lambda throws, the static stays uninitialised and the next call tries again.
    static std::string bytes = [] {
        LuaTest::TempDir dir;
        std::string out = (dir.path / "game.pb").string();
        // Imported files are put into the set as well, so that it can be loaded on its own. The
        // source folder macro must be a string literal, because it is joined to its neighbours at
        // compile time.
        std::string cmd = "protoc --descriptor_set_out=" + out +
                          " --include_imports -I " VANTRA_SOURCE_DIR "/tests/lua/data game.proto";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("protoc failed: " + cmd);
        // Read into memory while the temporary folder still exists; nothing uses the file
        // afterwards.
        auto bytes = Engine::ReadWholeFile(out);
        if (!bytes) throw std::runtime_error("protoc wrote no descriptor set: " + cmd);
        return *bytes;
    }();
    return bytes;
}

// The second loop is needed because the first sees only the keys of `a`: without it, a decoded
// table with extra fields would pass as equal. It is defined as a global so that later chunks can
// call it.
const char* const kDeepEqual = R"lua(
function deepEqual(a, b)
    if type(a) ~= type(b) then return false end
    if type(a) ~= "table" then return a == b end
    for k, v in pairs(a) do if not deepEqual(v, b[k]) then return false end end
    for k in pairs(b) do if a[k] == nil then return false end end
    return true
end
)lua";

class Pb : public ::testing::Test {
protected:
    // Uses a bare Lua state with only this library, without the engine's script API. The
    // descriptor set is kept in the global `descriptors` because a later test loads it again.
    void SetUp() override {
        state = std::make_shared<Lua::LuaState>();
        state->Start();
        state->OpenLibrary(Lua::Pb::Open, "pb");
        state->DoString(kDeepEqual);
        std::string set = GameDescriptorSet();
        // Pushed with its length, since the set is binary and may contain zero bytes.
        lua_pushlstring(state->L(), set.data(), set.size());
        lua_setglobal(state->L(), "descriptors");
        // `pb` becomes a global that the later chunks rely on. A failed load is fatal here, so the
        // test body does not run without its message types.
        ASSERT_EQ(Eval(*state, "pb = require 'pb' return pb.load(descriptors)"), "true");
    }
    std::shared_ptr<Lua::LuaState> state;
};

TEST_F(Pb, NestedRepeatedAndMapFieldsRoundTripToEqualTables) {
    // Covers the values most easily lost on the way: a blob with a zero byte and a 255, a negative
    // number, a list whose order matters and a map with an integer key. `maybe` is set to 0, the
    // usual default, and must still come back as 0 rather than nil, because the field records
    // whether it was set.
    EXPECT_EQ(Eval(*state, R"lua(
        local p = {
            uid = 42, name = "Ann", kind = "KIND_HERO", online = true, ratio = 0.5, blob = "\0\1\255",
            big = 7, delta = -3, maybe = 0,
            items = { { id = 1, name = "sword" }, { id = 2, name = "shield" } },
            scores = { math = 90, art = 75 },
            best = { id = 9, name = "crown" },
            levels = { 3, 1, 2 },
            by_id = { [5] = { id = 5, name = "five" } },
        }
        local bytes = pb.encode("game.Player", p)
        local back = pb.decode("game.Player", bytes)
        return deepEqual(p, back)
    )lua"),
              "true");
}

TEST_F(Pb, UnsetFieldsDecodeAsDefaultsOrNilByPresence) {
    struct Case {
        const char* expr;
        const char* expected;
    } cases[] = {
        {"d.uid", "0"},  // plain scalar: its default
        {"d.name", ""},
        {"d.kind", "KIND_NONE"},
        {"#d.items", "0"},          // repeated: an empty table
        {"next(d.scores)", "nil"},  // map: an empty table
        {"d.best", "nil"},          // message: nil until set
        {"d.maybe", "nil"},         // optional scalar: nil until set
    };
    // Decoding an empty string gives a message with no field set, so each expression shows what an
    // absent field looks like. The results are compared as text, where an empty string and "nil"
    // stay distinct.
    for (auto& c : cases)
        EXPECT_EQ(Eval(*state, std::string("local d = pb.decode('game.Player', '') return ") + c.expr),
                  c.expected)
            << c.expr;
}

TEST_F(Pb, EnumsAreAcceptedByNameOrNumberAndDecodeAsNames) {
    EXPECT_EQ(Eval(*state, "return pb.decode('game.Player', pb.encode('game.Player', {kind = 2})).kind"),
              "KIND_BOSS");
    // An open (proto3) enumeration keeps a number it does not list.
    EXPECT_EQ(Eval(*state, "return pb.decode('game.Player', pb.encode('game.Player', {kind = 7})).kind"),
              "7");
    // An unknown name has no number to encode, so it raises an error, unlike the unknown number
    // above.
    EXPECT_NE(ErrorOf(*state, "pb.encode('game.Player', {kind = 'KIND_GHOST'})").find("no value KIND_GHOST"),
              std::string::npos);
}

TEST_F(Pb, SixtyFourBitValuesBeyondADoubleComeBackAsDecimalStrings) {
    // 2^53 + 1 is the first whole number a double cannot hold, so a passage through a plain Lua
    // number would turn it into 2^53. Input may be a decimal string or a LuaJIT 64-bit value; both
    // must give the same digits.
    struct Case {
        const char* value;  // as written in Lua
        const char* field;
        const char* decoded;
    } cases[] = {
        {"'9007199254740993'", "uid", "9007199254740993"},          // 2^53 + 1: a string
        {"'-9223372036854775808'", "uid", "-9223372036854775808"},  // int64 minimum
        {"'18446744073709551615'", "big", "18446744073709551615"},  // uint64 maximum
        {"ffi.new('int64_t', 9007199254740993LL)", "uid", "9007199254740993"},
        {"9007199254740993ULL", "big", "9007199254740993"},
        {"'-5'", "delta", "-5"},
    };
    for (auto& c : cases) {
        std::string code = std::string(
                               "local ffi = require 'ffi' local d = pb.decode('game.Player', "
                               "pb.encode('game.Player', {") +
                           c.field + " = " + c.value + "})) return d." + c.field;
        // Eval turns numbers and strings into the same text, so this proves the digits but not the
        // type. The check after the loop looks at the type for the values that stay numbers.
        EXPECT_EQ(Eval(*state, code), c.decoded) << c.value;
    }
    // Up to 2^53 the value stays a number.
    EXPECT_EQ(Eval(*state,
                   "local d = pb.decode('game.Player', pb.encode('game.Player', {uid = 2^53, big = 2^53})) "
                   "return type(d.uid) == 'number' and d.uid == 2^53 and d.big == 2^53"),
              "true");
}

TEST_F(Pb, BadBytesGiveNilAndAMessage) {
    // Bad input data is reported through return values, not raised, so a script can test for nil
    // without pcall. The doubled backslashes leave the escapes for Lua to read.
    EXPECT_EQ(Eval(*state,
                   "local t, e = pb.decode('game.Player', '\\255\\255\\255') return tostring(t) .. '|' .. e"),
              "nil|pb.decode: the bytes are not a valid game.Player");
    // A length-delimited field whose length runs past the end.
    EXPECT_EQ(Eval(*state, "return pb.decode('game.Player', '\\34\\100\\1')"), "nil");
}

TEST_F(Pb, MisuseRaisesLuaErrors) {
    // Wrong use by the script, unlike bad bytes, raises an error. The message names the exact
    // field, even inside a nested message: the bad id within `items` is reported as game.Item.id.
    struct Case {
        const char* code;
        const char* part;
    } cases[] = {
        {"pb.encode('game.Nobody', {})", "unknown message type game.Nobody"},
        {"pb.encode('game.Player', {nick = 'x'})", "game.Player has no field nick"},
        {"pb.encode('game.Player', {uid = 1.5})", "integer in range"},
        {"pb.encode('game.Player', {name = 5})", "string expected"},
        {"pb.encode('game.Player', {items = {{id = 'x'}}})", "game.Item.id"},
        {"pb.encode('game.Player', {best = 3})", "field game.Player.best: table expected"},
        {"pb.encode('game.Player', {[1] = 3})", "field names must be strings"},
    };
    for (auto& c : cases) EXPECT_NE(ErrorOf(*state, c.code).find(c.part), std::string::npos) << c.code;
}

TEST_F(Pb, ASelfContainingTableStopsAtTheNestingLimit) {
    // `n` refers to itself, so encoding it would never end without a depth limit.
    EXPECT_NE(ErrorOf(*state, "local n = {value = 1} n.next = n pb.encode('game.Node', n)")
                  .find("nesting too deep"),
              std::string::npos);
    // Ordinary nesting of the same recursive type must still work, so the limit must not reject
    // every message that contains its own type.
    EXPECT_EQ(Eval(*state,
                   "return pb.decode('game.Node', pb.encode('game.Node', {next = {next = {value = 3}}}))"
                   ".next.next.value"),
              "3");
}

TEST_F(Pb, LoadRejectsBytesThatAreNotADescriptorSet) {
    // As with decode, bad bytes give nil and a message instead of an error.
    EXPECT_EQ(Eval(*state, "local ok, e = pb.load('\\255garbage') return tostring(ok) .. '|' .. e"),
              "nil|pb.load: not a descriptor set");
    // Loading the same set again is accepted.
    EXPECT_EQ(Eval(*state, "return pb.load(descriptors)"), "true");
}

}  // namespace
