// print to the engine log, Engine.Vector2/Vector3/Color value tables, Engine.IsNull.
#include "lua/binding/BaseTypes.h"

#include <string>

#include "engine/Debug.h"
#include "lua/binding/Binding.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

// Vectors and colours are plain tables with a metatable, so scripts build and read them freely.
const char* const kValueTypes = R"lua(
local Engine, registry = ...
local sqrt, format, concat = math.sqrt, string.format, table.concat

local function define(name, fields, defaults)
    local class = Engine[name] or {}
    Engine[name] = class
    local mt = { __name = "Engine." .. name, __index = class }
    function class.New(...)
        local v, args = {}, { ... }
        for i, f in ipairs(fields) do v[f] = args[i] or defaults[i] end
        return setmetatable(v, mt)
    end
    mt.__eq = function(a, b)
        for _, f in ipairs(fields) do
            if a[f] ~= b[f] then return false end
        end
        return true
    end
    mt.__tostring = function(v)
        local parts = {}
        for i, f in ipairs(fields) do parts[i] = format("%.2f", v[f]) end
        return "(" .. concat(parts, ", ") .. ")"
    end
    registry["vantra." .. name] = mt
    return class, mt
end

local function arithmetic(class, mt, fields)
    local function map(a, b, op)
        local args = {}
        for i, f in ipairs(fields) do args[i] = op(a[f], type(b) == "table" and b[f] or b) end
        return class.New(unpack(args))
    end
    mt.__add = function(a, b) return map(a, b, function(x, y) return x + y end) end
    mt.__sub = function(a, b) return map(a, b, function(x, y) return x - y end) end
    mt.__mul = function(a, b)
        if type(a) == "number" then a, b = b, a end
        return map(a, b, function(x, y) return x * y end)
    end
    mt.__div = function(a, b) return map(a, b, function(x, y) return x / y end) end
    mt.__unm = function(a) return map(a, -1, function(x, y) return x * y end) end
    function class.Magnitude(v)
        local s = 0
        for _, f in ipairs(fields) do s = s + v[f] * v[f] end
        return sqrt(s)
    end
    function class.Distance(a, b) return class.Magnitude(a - b) end
end

local V2, mt2 = define("Vector2", { "x", "y" }, { 0, 0 })
arithmetic(V2, mt2, { "x", "y" })
local V3, mt3 = define("Vector3", { "x", "y", "z" }, { 0, 0, 0 })
arithmetic(V3, mt3, { "x", "y", "z" })
define("Color", { "r", "g", "b", "a" }, { 0, 0, 0, 1 })
-- Fresh values each time, so a script that changes one does not change the constant.
setmetatable(V2, { __index = function(_, k)
    if k == "zero" then return V2.New(0, 0) elseif k == "one" then return V2.New(1, 1) end
end })
setmetatable(V3, { __index = function(_, k)
    if k == "zero" then return V3.New(0, 0, 0) elseif k == "one" then return V3.New(1, 1, 1)
    elseif k == "up" then return V3.New(0, 1, 0) end
end })
)lua";

int Print(lua_State* L) {
    int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    std::string line;
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        if (i > 1) line += '\t';
        if (s) line.append(s, len);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    Engine::Debug::Log(line);
    return 0;
}

int IsNull(lua_State* L) {
    lua_pushboolean(L, lua_isnoneornil(L, 1) || IsDestroyedObject(L, 1));
    return 1;
}

void PushValue(lua_State* L, const char* meta, std::initializer_list<std::pair<const char*, float>> fields) {
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        RawSetField(L, -2, name);
    }
    lua_getfield(L, LUA_REGISTRYINDEX, meta);
    lua_setmetatable(L, -2);
}

}  // namespace

void Push(lua_State* L, Engine::Vector2 v) { PushValue(L, "vantra.Vector2", {{"x", v.x}, {"y", v.y}}); }
void Push(lua_State* L, Engine::Vector3 v) {
    PushValue(L, "vantra.Vector3", {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}
void Push(lua_State* L, Engine::Color v) {
    PushValue(L, "vantra.Color", {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}});
}

void OpenBaseTypes(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    lua_pushcfunction(L, Print);
    lua_setglobal(L, "print");

    lua_getglobal(L, "Engine");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "Engine");
    }
    lua_pushcfunction(L, IsNull);
    lua_setfield(L, -2, "IsNull");
    if (luaL_loadbuffer(L, kValueTypes, std::char_traits<char>::length(kValueTypes), "=valuetypes") != 0)
        throw std::logic_error(lua_tostring(L, -1));
    lua_insert(L, -2);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw std::logic_error(message);
    }
}

}  // namespace Lua
