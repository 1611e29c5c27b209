// The "pb" Lua module: Protocol Buffers over descriptor sets and dynamic messages.
#pragma once

struct lua_State;

namespace Lua::Pb {

// Opens the module and leaves its table on the stack (a library opener, as for "cjson"):
//   pb.load(bytes)          adds a FileDescriptorSet (protoc --descriptor_set_out --include_imports);
//                           true, or nil and a message when the bytes are not a valid set
//   pb.encode(type, table)  -> bytes; a wrong field name or value kind raises a Lua error
//   pb.decode(type, bytes)  -> table, or nil and a message when the bytes are not a valid message
// Each state has its own descriptors. See docs/scripting.md for the value mapping (64-bit integers
// beyond 2^53 decode as decimal strings; encode takes numbers, decimal strings or LuaJIT int64 cdata).
int Open(lua_State* L);

}  // namespace Lua::Pb
