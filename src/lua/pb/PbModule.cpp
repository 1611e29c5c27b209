// "pb": descriptor pool per state, Lua tables to dynamic messages and back.
#include "lua/pb/PbModule.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "lua/binding/Binding.h"

namespace Lua::Pb {
namespace {

namespace gp = google::protobuf;
using gp::FieldDescriptor;

// Encoding and decoding share this bound. The outermost message has depth 0 and each nested
// message adds one, so depth 64 still passes and 65 throws. Lists and maps add nothing themselves;
// only the messages in them do.
constexpr int kMaxDepth = 64;  // a table that contains itself must not recurse without end

// Holds the loaded types and the factory that makes messages of them. The order of the members
// matters: the factory refers to the pool, and since members are destroyed in reverse order it
// goes first. Messages made by the factory must be gone before either.
struct PbState {
    gp::DescriptorPool pool;
    gp::DynamicMessageFactory factory{&pool};
};

// Valid only inside load, encode and decode, which Open creates with the userdata as their one
// extra upvalue. The index 3 has to agree with where PushClosure places that value.
PbState& State(lua_State* L) {
    return *static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(3)));
}

// The pool reports problems through this callback, possibly several for one file. They are
// gathered into one line joined by "; ", which Load hands to the script.
class Collector : public gp::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += filename + ": " + element + ": " + message;
    }
    std::string text;
};

// Takes the name with or without the leading dot that descriptors use for fully qualified names,
// so ".game.Item" and "game.Item" find the same type. It never returns null: an unknown name
// throws, and callers use the result unchecked. The descriptor belongs to the pool.
const gp::Descriptor* FindType(PbState& state, std::string name) {
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    const gp::Descriptor* d = state.pool.FindMessageTypeByName(name);
    if (!d) throw std::runtime_error("pb: unknown message type " + name);
    return d;
}

// --- Lua values to field values ------------------------------------------------------------------------

[[noreturn]] void Bad(const FieldDescriptor* f, const std::string& what, lua_State* L, int idx) {
    throw std::runtime_error("pb: field " + f->full_name() + ": " + what + " expected, got " +
                             KindName(L, idx));
}

// An integer from a number, a decimal string, or a LuaJIT 64-bit integer cdata (read through tostring,
// which prints it with an LL or ULL suffix).
bool ReadInteger(lua_State* L, int idx, bool isUnsigned, long long& sv, unsigned long long& uv) {
    // The result goes to `uv` when isUnsigned is set and to `sv` otherwise; after a false return
    // neither may be used.
    int t = lua_type(L, idx);
    if (t == LUA_TNUMBER) {
        double d = lua_tonumber(L, idx);
        // 1.5 differs from its floor, and NaN differs from everything, itself included. Infinity
        // equals its own floor, which is why it needs the separate test.
        if (d != std::floor(d) || !std::isfinite(d)) return false;
        if (isUnsigned) {
            // The bound is 2^64 and is excluded. The largest uint64, 2^64 - 1, has no double of
            // its own and would round up to the bound, and converting a double outside the target
            // range is undefined in C++. Larger values than a double holds exactly have to come as
            // a string or as cdata.
            if (d < 0 || d >= 18446744073709551616.0) return false;
            uv = static_cast<unsigned long long>(d);
        } else {
            // -2^63 is a valid int64 and is exactly representable, so it is included; 2^63 is one
            // past the maximum and is not.
            if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
            sv = static_cast<long long>(d);
        }
        return true;
    }
    std::string text;
    if (t == LUA_TSTRING) {
        text = lua_tostring(L, idx);
    } else if (t == LUA_TCDATA_TAG) {
        lua_getglobal(L, "tostring");
        // The push of the function has already moved the stack top, so `idx` must be an absolute
        // index here; a relative one would name another value.
        lua_pushvalue(L, idx);
        lua_call(L, 1, 1);
        text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        // ULL is tested first because it also ends in LL: cutting only two characters from "42ULL"
        // would leave "42U", which the parse below refuses. Other cdata prints without such a
        // suffix and is rejected.
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "ULL") == 0)
            text.resize(text.size() - 3);
        else if (text.size() > 2 && text.compare(text.size() - 2, 2, "LL") == 0)
            text.resize(text.size() - 2);
        else
            return false;
    } else {
        return false;
    }
    // Without this an empty string would count as 0: strtoll converts nothing, leaves `end` at the
    // start, and the terminator found there looks like a complete parse.
    if (text.empty()) return false;
    // The conversion functions set errno on overflow but do not clear it on success, so an old
    // value would look like a failure.
    errno = 0;
    char* end = nullptr;
    if (isUnsigned) {
        if (text[0] == '-') return false;
        uv = std::strtoull(text.c_str(), &end, 10);
    } else {
        sv = std::strtoll(text.c_str(), &end, 10);
    }
    // The whole text has to be a decimal number. "12abc", "1e3" and "0x10" all stop early with
    // `end` on a letter, and a number too large for 64 bits sets errno.
    return errno == 0 && end && *end == '\0';
}

// Room for both outputs of ReadInteger; each caller reads only the one that matches the signedness
// it asked for.
struct Scalar {
    long long i = 0;
    unsigned long long u = 0;
};

// ReadInteger checks only the 64-bit range; the field's own range, both ends included, is checked
// here. For an int32 field 3000000000 reads well as a long long, then exceeds INT_MAX and throws,
// so the caller's narrowing cast never loses bits.
long long SignedValue(const FieldDescriptor* f, lua_State* L, int idx, long long min, long long max) {
    Scalar s;
    if (!ReadInteger(L, idx, false, s.i, s.u) || s.i < min || s.i > max) Bad(f, "integer in range", L, idx);
    return s.i;
}

unsigned long long UnsignedValue(const FieldDescriptor* f, lua_State* L, int idx, unsigned long long max) {
    Scalar s;
    if (!ReadInteger(L, idx, true, s.i, s.u) || s.u > max) Bad(f, "unsigned integer in range", L, idx);
    return s.u;
}

// A string is taken as a value name only, so "2" is looked up as a name and not as the number 2. A
// number the enumeration does not list returns null with `number` still set, leaving the caller to
// decide whether it may be stored.
const gp::EnumValueDescriptor* EnumValue(const FieldDescriptor* f, lua_State* L, int idx, int& number) {
    const gp::EnumDescriptor* e = f->enum_type();
    if (lua_type(L, idx) == LUA_TSTRING) {
        const gp::EnumValueDescriptor* v = e->FindValueByName(lua_tostring(L, idx));
        if (!v)
            throw std::runtime_error("pb: field " + f->full_name() + ": no value " + lua_tostring(L, idx) +
                                     " in " + e->full_name());
        number = v->number();
        return v;
    }
    number = static_cast<int>(SignedValue(f, L, idx, INT_MIN, INT_MAX));
    return e->FindValueByNumber(number);
}

void EncodeMessage(lua_State* L, int idx, gp::Message* msg, int depth);

// Stores the Lua value at `idx` in field `f`, appending one element if the field is repeated and
// setting it otherwise, so lists call this once per element. A value of the wrong type throws; the
// half-filled message is then dropped by Encode's unique_ptr. `idx` must be absolute.
void SetField(lua_State* L, int idx, gp::Message* msg, const FieldDescriptor* f, int depth) {
    const gp::Reflection* r = msg->GetReflection();
    bool rep = f->is_repeated();
    // The C++ type groups several wire types: sint32 and sfixed32 arrive as INT32, for example,
    // and bytes as STRING.
    switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32: {
            auto v = static_cast<int32_t>(SignedValue(f, L, idx, INT_MIN, INT_MAX));
            rep ? r->AddInt32(msg, f, v) : r->SetInt32(msg, f, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_INT64: {
            auto v = static_cast<int64_t>(SignedValue(f, L, idx, LLONG_MIN, LLONG_MAX));
            rep ? r->AddInt64(msg, f, v) : r->SetInt64(msg, f, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_UINT32: {
            auto v = static_cast<uint32_t>(UnsignedValue(f, L, idx, UINT_MAX));
            rep ? r->AddUInt32(msg, f, v) : r->SetUInt32(msg, f, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_UINT64: {
            auto v = static_cast<uint64_t>(UnsignedValue(f, L, idx, ULLONG_MAX));
            rep ? r->AddUInt64(msg, f, v) : r->SetUInt64(msg, f, v);
            break;
        }
        case FieldDescriptor::CPPTYPE_DOUBLE:
        case FieldDescriptor::CPPTYPE_FLOAT: {
            // The type itself is tested because lua_isnumber would also accept "1.5". Integer
            // fields do take decimal strings, floating-point ones do not.
            if (lua_type(L, idx) != LUA_TNUMBER) Bad(f, "number", L, idx);
            double d = lua_tonumber(L, idx);
            if (f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE)
                rep ? r->AddDouble(msg, f, d) : r->SetDouble(msg, f, d);
            else
                rep ? r->AddFloat(msg, f, static_cast<float>(d)) : r->SetFloat(msg, f, static_cast<float>(d));
            break;
        }
        case FieldDescriptor::CPPTYPE_BOOL: {
            // Lua's truthiness is not applied: 0 counts as true in Lua, so it is refused here
            // instead of being stored as true.
            if (lua_type(L, idx) != LUA_TBOOLEAN) Bad(f, "boolean", L, idx);
            bool b = lua_toboolean(L, idx) != 0;
            rep ? r->AddBool(msg, f, b) : r->SetBool(msg, f, b);
            break;
        }
        case FieldDescriptor::CPPTYPE_STRING: {
            if (lua_type(L, idx) != LUA_TSTRING) Bad(f, "string", L, idx);
            size_t len = 0;
            // The length is passed along because Lua strings may contain zero bytes, which bytes
            // fields need to keep.
            const char* s = lua_tolstring(L, idx, &len);
            std::string v(s, len);
            rep ? r->AddString(msg, f, std::move(v)) : r->SetString(msg, f, std::move(v));
            break;
        }
        case FieldDescriptor::CPPTYPE_ENUM: {
            int number = 0;
            const gp::EnumValueDescriptor* v = EnumValue(f, L, idx, number);
            // proto2 enumerations are closed: a number they do not list cannot be stored.
            if (!v && f->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2)
                throw std::runtime_error("pb: field " + f->full_name() + ": no value " +
                                         std::to_string(number) + " in " + f->enum_type()->full_name());
            // The number is stored, not the value descriptor, since an open enumeration may get
            // here with a number that has no descriptor.
            rep ? r->AddEnumValue(msg, f, number) : r->SetEnumValue(msg, f, number);
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE: {
            if (lua_type(L, idx) != LUA_TTABLE) Bad(f, "table", L, idx);
            // The submessage belongs to `msg`. It is created before its table is read, so an empty
            // table still makes the field present. With a null factory the message's own one is
            // used.
            gp::Message* sub = rep ? r->AddMessage(msg, f, nullptr) : r->MutableMessage(msg, f, nullptr);
            EncodeMessage(L, idx, sub, depth + 1);
            break;
        }
    }
}

// On the wire a map is a repeated message with a key and a value field, so each Lua pair becomes
// one entry: { a = 1 } adds an entry with key "a" and value 1. `idx` must be absolute, since
// lua_next is called with values above the table.
void EncodeMap(lua_State* L, int idx, gp::Message* msg, const FieldDescriptor* f, int depth) {
    const gp::Descriptor* entry = f->message_type();
    const FieldDescriptor* keyField = entry->map_key();
    const FieldDescriptor* valueField = entry->map_value();
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        gp::Message* e = msg->GetReflection()->AddMessage(msg, f, nullptr);
        int top = lua_gettop(L);
        // A numeric key of a string map is written as its text; lua_tolstring would change the key in
        // place and break lua_next, so convert a copy.
        if (keyField->cpp_type() == FieldDescriptor::CPPTYPE_STRING && lua_type(L, top - 1) == LUA_TNUMBER) {
            lua_pushvalue(L, top - 1);
            // Called for its effect: it turns the copy into a string in place, 5 into "5", so that
            // SetField's check for a string passes.
            lua_tostring(L, -1);
            SetField(L, lua_gettop(L), e, keyField, depth);
            lua_pop(L, 1);
        } else {
            SetField(L, top - 1, e, keyField, depth);
        }
        SetField(L, top, e, valueField, depth);
        // Drops the value and keeps the key, from which lua_next continues.
        lua_pop(L, 1);
    }
}

// Walks the table and not the descriptor, so a misspelt field name is an error, while a field the
// table lacks stays unset. Nested messages come back here through SetField.
void EncodeMessage(lua_State* L, int idx, gp::Message* msg, int depth) {
    if (depth > kMaxDepth) throw std::runtime_error("pb: message nesting too deep");
    // The nil pushed below would shift a relative index.
    idx = AbsIndex(L, idx);
    const gp::Descriptor* d = msg->GetDescriptor();
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        // The test comes before lua_tostring, which would convert a numeric key in place and
        // confuse lua_next. It also refuses a list such as { 1, 2 } where a message is expected.
        if (lua_type(L, -2) != LUA_TSTRING)
            throw std::runtime_error("pb: " + d->full_name() + ": field names must be strings, got " +
                                     KindName(L, -2));
        const char* name = lua_tostring(L, -2);
        const FieldDescriptor* f = d->FindFieldByName(name);
        if (!f) throw std::runtime_error("pb: " + d->full_name() + " has no field " + name);
        int value = lua_gettop(L);
        // Map fields also answer true to is_repeated, so they must be recognised first.
        if (f->is_map()) {
            if (lua_type(L, value) != LUA_TTABLE) Bad(f, "table", L, value);
            EncodeMap(L, value, msg, f, depth);
        } else if (f->is_repeated()) {
            if (lua_type(L, value) != LUA_TTABLE) Bad(f, "table", L, value);
            // The elements are 1 to n, read without metamethods. A nil hole within that length
            // fails SetField's type check, and an empty table adds nothing, just like an absent
            // field.
            size_t n = RawLen(L, value);
            for (size_t i = 1; i <= n; ++i) {
                lua_rawgeti(L, value, static_cast<int>(i));
                SetField(L, lua_gettop(L), msg, f, depth);
                lua_pop(L, 1);
            }
        } else {
            SetField(L, value, msg, f, depth);
        }
        lua_pop(L, 1);
    }
}

// --- field values to Lua values --------------------------------------------------------------------------

void PushUnsigned(lua_State* L, uint64_t v) {
    // Up to 2^53 every integer is exact in a double. Beyond that it could change, as
    // 9007199254740993 would become 9007199254740992, so it is pushed as decimal text, which
    // ReadInteger accepts when the value is encoded again.
    if (v <= (uint64_t(1) << 53))
        lua_pushnumber(L, static_cast<double>(v));
    else
        Push(L, std::to_string(v));
}

void DecodeMessage(lua_State* L, const gp::Message& msg, int depth);

// Pushes one value: of a singular field (index < 0) or the element `index` of a repeated one.
void PushValue(lua_State* L, const gp::Message& msg, const FieldDescriptor* f, int index, int depth) {
    const gp::Reflection* r = msg.GetReflection();
    // The two halves of a map entry are singular fields, so DecodeMessage passes -1 for them.
    bool rep = index >= 0;
    switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            lua_pushnumber(L, rep ? r->GetRepeatedInt32(msg, f, index) : r->GetInt32(msg, f));
            break;
        case FieldDescriptor::CPPTYPE_INT64:
            Push(L, static_cast<int64_t>(rep ? r->GetRepeatedInt64(msg, f, index) : r->GetInt64(msg, f)));
            break;
        case FieldDescriptor::CPPTYPE_UINT32:
            lua_pushnumber(L, rep ? r->GetRepeatedUInt32(msg, f, index) : r->GetUInt32(msg, f));
            break;
        case FieldDescriptor::CPPTYPE_UINT64:
            PushUnsigned(L, rep ? r->GetRepeatedUInt64(msg, f, index) : r->GetUInt64(msg, f));
            break;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, index) : r->GetDouble(msg, f));
            break;
        case FieldDescriptor::CPPTYPE_FLOAT:
            lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, index) : r->GetFloat(msg, f));
            break;
        case FieldDescriptor::CPPTYPE_BOOL:
            lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, index) : r->GetBool(msg, f));
            break;
        case FieldDescriptor::CPPTYPE_STRING: {
            // Reflection may return a reference into the message or fill `scratch` and return
            // that, so `scratch` has to live until Lua has copied the bytes.
            std::string scratch;
            const std::string& s = rep ? r->GetRepeatedStringReference(msg, f, index, &scratch)
                                       : r->GetStringReference(msg, f, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case FieldDescriptor::CPPTYPE_ENUM: {
            int number = rep ? r->GetRepeatedEnumValue(msg, f, index) : r->GetEnumValue(msg, f);
            const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number);
            // A listed number becomes its name and an unlisted one stays a number. EnumValue
            // accepts both forms, so a decoded table can be encoded again.
            if (v)
                lua_pushstring(L, v->name().c_str());
            else
                lua_pushnumber(L, number);
            break;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            DecodeMessage(L, rep ? r->GetRepeatedMessage(msg, f, index) : r->GetMessage(msg, f), depth + 1);
            break;
    }
}

// Walks the descriptor, so the table shows declared fields even when the bytes lacked them: a
// field without presence gets its default, such as 0, and an empty list or map gives an empty
// table. Unknown fields in the bytes do not appear.
void DecodeMessage(lua_State* L, const gp::Message& msg, int depth) {
    if (depth > kMaxDepth) throw std::runtime_error("pb: message nesting too deep");
    const gp::Descriptor* d = msg.GetDescriptor();
    const gp::Reflection* r = msg.GetReflection();
    lua_createtable(L, 0, d->field_count());
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        if (f->is_map()) {
            const FieldDescriptor* keyField = f->message_type()->map_key();
            const FieldDescriptor* valueField = f->message_type()->map_value();
            lua_newtable(L);
            int n = r->FieldSize(msg, f);
            for (int k = 0; k < n; ++k) {
                const gp::Message& entry = r->GetRepeatedMessage(msg, f, k);
                // The key goes first because lua_rawset expects it below the value. If a key
                // occurs twice, the later entry overwrites the earlier one.
                PushValue(L, entry, keyField, -1, depth);
                PushValue(L, entry, valueField, -1, depth);
                lua_rawset(L, -3);
            }
        } else if (f->is_repeated()) {
            int n = r->FieldSize(msg, f);
            lua_createtable(L, n, 0);
            for (int k = 0; k < n; ++k) {
                PushValue(L, msg, f, k, depth);
                // Protobuf counts elements from 0, Lua from 1.
                lua_rawseti(L, -2, k + 1);
            }
        } else if (f->has_presence() && !r->HasField(msg, f)) {
            continue;  // unset: the field reads as nil
        } else {
            PushValue(L, msg, f, -1, depth);
        }
        // Each branch that arrives here has left exactly one value above the message's table; the
        // unset case pushed nothing and skips the store.
        RawSetField(L, -2, f->name().c_str());
    }
}

// --- module functions ------------------------------------------------------------------------------------

int Load(lua_State* L) {
    // Takes a serialized FileDescriptorSet and adds its files to this state's pool, returning
    // true, or nil and a message. Files are built in the order given, so a file's imports must
    // precede it or be loaded already. When one fails, those built before it stay loaded.
    std::string bytes = Args(L).String(1);
    PbState& state = State(L);
    gp::FileDescriptorSet set;
    if (!set.ParseFromString(bytes)) {
        lua_pushnil(L);
        Push(L, "pb.load: not a descriptor set");
        return 2;
    }
    for (const gp::FileDescriptorProto& file : set.file()) {
        // A file in the pool cannot be replaced, so loading it again is accepted only if its
        // contents are the same.
        if (const gp::FileDescriptor* known = state.pool.FindFileByName(file.name())) {
            gp::FileDescriptorProto existing;
            known->CopyTo(&existing);
            gp::FileDescriptorProto given = file;
            // CopyTo leaves source code info out, so it is removed from the given file too;
            // otherwise a set that carries it would never match.
            given.clear_source_code_info();
            if (existing.SerializeAsString() == given.SerializeAsString()) continue;
            lua_pushnil(L);
            Push(L, "pb.load: " + file.name() + " is already loaded with other contents");
            return 2;
        }
        Collector errors;
        if (!state.pool.BuildFileCollectingErrors(file, &errors)) {
            lua_pushnil(L);
            Push(L, "pb.load: " + errors.text);
            return 2;
        }
    }
    lua_pushboolean(L, 1);
    return 1;
}

int Encode(lua_State* L) {
    Args a(L);
    std::string type = a.String(1);
    if (a.Type(2) != LUA_TTABLE) throw ArgError(2, "table expected, got " + KindName(L, 2));
    PbState& state = State(L);
    // The prototype belongs to the factory; New makes a separate message that this function owns.
    std::unique_ptr<gp::Message> msg(state.factory.GetPrototype(FindType(state, type))->New());
    EncodeMessage(L, 2, msg.get(), 0);
    // Checked here because the partial serialization below does not look for required fields.
    if (!msg->IsInitialized())
        throw std::runtime_error("pb.encode: " + type +
                                 " lacks required fields: " + msg->InitializationErrorString());
    std::string out;
    {
        // The streams need a scope of their own: they hand over buffered bytes and trim the string
        // when destroyed, so `out` is complete only after the closing brace.
        gp::io::StringOutputStream stream(&out);
        gp::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);  // same table, same bytes (map order included)
        msg->SerializePartialToCodedStream(&coded);
    }
    Push(L, out);
    return 1;
}

int Decode(lua_State* L) {
    Args a(L);
    std::string type = a.String(1);
    std::string bytes = a.String(2);
    PbState& state = State(L);
    std::unique_ptr<gp::Message> msg(state.factory.GetPrototype(FindType(state, type))->New());
    // The partial parse accepts missing required fields, so that malformed bytes and an incomplete
    // message get different messages. Both come back as nil and a text, whereas an unknown type
    // name throws.
    if (!msg->ParsePartialFromString(bytes)) {
        lua_pushnil(L);
        Push(L, "pb.decode: the bytes are not a valid " + type);
        return 2;
    }
    if (!msg->IsInitialized()) {
        lua_pushnil(L);
        Push(L, "pb.decode: " + type + " lacks required fields: " + msg->InitializationErrorString());
        return 2;
    }
    DecodeMessage(L, *msg, 0);
    return 1;
}

int StateGc(lua_State* L) {
    // Only the destructor runs here; the memory is the userdata's own, and Lua frees it.
    static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
    return 0;
}

}  // namespace

int Open(lua_State* L) {
    lua_newtable(L);
    // The state is constructed inside memory that Lua owns. The closures made below hold the
    // userdata as an upvalue, so it lives as long as any of the three functions can be reached.
    new (lua_newuserdata(L, sizeof(PbState))) PbState;
    lua_newtable(L);
    lua_pushcfunction(L, StateGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    const std::pair<const char*, Function> functions[] = {
        {"load", Load}, {"encode", Encode}, {"decode", Decode}};
    for (auto& [name, fn] : functions) {
        // Each closure takes its own reference to the same userdata, which is how types added by
        // pb.load become visible to encode and decode.
        lua_pushvalue(L, -1);
        PushClosure(L, fn, (std::string("pb.") + name).c_str(), 1);
        // Below the closure lie the userdata and then the module table, hence -3.
        lua_setfield(L, -3, name);
    }
    // Removes the userdata, so that the module table is the one value returned.
    lua_pop(L, 1);
    return 1;
}

}  // namespace Lua::Pb
