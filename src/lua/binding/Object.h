// The userdata behind every bound object: its class, the object, and what keeps it alive or tells it died.
#pragma once

#include <memory>

#include "engine/Object.h"
#include "lua/binding/StateData.h"

namespace Lua {

struct Box {
    const ClassInfo* cls = nullptr;
    void* ptr = nullptr;                     // Engine::Object* for engine objects, else the registered type
    std::shared_ptr<void> owner;             // plain objects Lua owns or shares
    std::shared_ptr<Engine::Object*> alive;  // engine objects: the liveness cell

    bool IsEngine() const { return static_cast<bool>(alive); }
    bool Dead() const { return alive && !*alive; }
    // The object, or nullptr once an engine object is destroyed.
    void* Get() const { return Dead() ? nullptr : ptr; }
};

// The box at `index`, or nullptr when the value is not a bound object.
Box* ToBox(lua_State* L, int index);

}  // namespace Lua
