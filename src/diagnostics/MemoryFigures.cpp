// Memory figures from the Lua collector and the C library's allocator.
#include "diagnostics/MemoryFigures.h"

#include <malloc.h>

#include <lua.hpp>
#include <utility>

#include "lua/LuaComponent.h"
#include "lua/binding/LuaState.h"

namespace {
MemoryFiguresSource& Source() {
    static MemoryFiguresSource source;  // main thread only
    return source;
}
}  // namespace

MemoryFigures ReadMemoryFigures() {
    MemoryFigures figures;
    const auto& state = LuaComponent::luaState();
    if (state && !state->disposed()) {
        lua_State* L = state->L();
        figures.luaHeapBytes = static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024u +
                               static_cast<uint64_t>(lua_gc(L, LUA_GCCOUNTB, 0));
    }
    struct mallinfo2 info = mallinfo2();
    figures.heapInUseBytes = info.uordblks + info.hblkhd;  // small blocks and those mapped on their own
    figures.heapFreeBytes = info.fordblks;
    return figures;
}

void SetMemoryFiguresSource(MemoryFiguresSource source) {
    Source() = std::move(source);
}

MemoryFigures CurrentMemoryFigures() {
    return Source() ? Source()() : ReadMemoryFigures();
}
