// libFuzzer target: pb.decode of arbitrary bytes must give a table or nil and a message, never a crash.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lua/binding/LuaState.h"
#include "lua/pb/PbModule.h"

namespace {

// A state with "pb" holding descriptor.proto itself: nested, repeated, enum, 64-bit and string fields.
Lua::LuaState& State() {
    static Lua::LuaState* state = [] {
        auto* s = new Lua::LuaState();
        s->Start();
        s->OpenLibrary(Lua::Pb::Open, "pb");
        google::protobuf::FileDescriptorSet set;
        google::protobuf::FileDescriptorProto::descriptor()->file()->CopyTo(set.add_file());
        std::string bytes = set.SerializeAsString();
        lua_State* L = s->L();
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, "descriptors");
        s->DoString(
            "pb = require 'pb' assert(pb.load(descriptors))\n"
            "function check(bytes)\n"
            "  local t, e = pb.decode('google.protobuf.FileDescriptorSet', bytes)\n"
            "  assert((type(t) == 'table') ~= (type(e) == 'string'))\n"
            "  if t then assert(pb.decode('google.protobuf.FileDescriptorSet',\n"
            "    pb.encode('google.protobuf.FileDescriptorSet', t))) end\n"
            "end\n");
        return s;
    }();
    return *state;
}

}  // namespace

// LuaJIT keeps its objects in its own mmap'd heap, which LeakSanitizer does not scan: everything held
// only by the Lua state (the descriptor pool, cached prototypes) would be reported as leaked.
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    State();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = State().L();
    lua_getglobal(L, "check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != 0) {
        // A decode that neither gives a table nor a message, or a table that does not encode back.
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::abort();
    }
    return 0;
}
