// Engine.Vector2/3/4, Color, Quaternion, Rect and Ray: script value tables, and their pushes from C++.
#include "lua/binding/ValueTypes.h"

#include <stdexcept>
#include <string>

#include "lua/binding/Binding.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

// The values are plain tables with one metatable per type, so scripts build and read them freely and C++
// reads any table with the fields. Every operator is written out for its type: no loop over field names,
// no argument table and no closure per operation, so LuaJIT compiles an `a + b` to a few additions and
// sinks the new table when the result does not escape.
const char* const kValueTypes = R"lua(
local Engine, registry = ...
local sqrt, sin, cos, rad, format = math.sqrt, math.sin, math.cos, math.rad, string.format
local setmetatable, getmetatable, type = setmetatable, getmetatable, type

local function class(name)
    local c = Engine[name] or {}
    Engine[name] = c
    local mt = { __name = "Engine." .. name, __index = c }
    registry["vantra." .. name] = mt
    return c, mt
end

-- Fresh values each time, so a script that changes one does not change the constant.
local function constants(c, make)
    setmetatable(c, { __index = function(_, k)
        local f = make[k]
        if f then return f() end
    end })
end

-- Vector2 --------------------------------------------------------------------------------------------
local V2, mt2 = class("Vector2")
local function new2(x, y) return setmetatable({ x = x, y = y }, mt2) end
function V2.New(x, y) return new2(x or 0, y or 0) end
mt2.__add = function(a, b)
    if type(b) == "number" then return new2(a.x + b, a.y + b) end
    return new2(a.x + b.x, a.y + b.y)
end
mt2.__sub = function(a, b)
    if type(b) == "number" then return new2(a.x - b, a.y - b) end
    return new2(a.x - b.x, a.y - b.y)
end
mt2.__mul = function(a, b)
    if type(a) == "number" then a, b = b, a end
    if type(b) == "number" then return new2(a.x * b, a.y * b) end
    return new2(a.x * b.x, a.y * b.y)
end
mt2.__div = function(a, b)
    if type(b) == "number" then return new2(a.x / b, a.y / b) end
    return new2(a.x / b.x, a.y / b.y)
end
mt2.__unm = function(a) return new2(-a.x, -a.y) end
mt2.__eq = function(a, b) return a.x == b.x and a.y == b.y end
mt2.__tostring = function(v) return format("(%.2f, %.2f)", v.x, v.y) end
function V2.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y) end
function V2.Distance(a, b)
    local dx, dy = a.x - b.x, a.y - b.y
    return sqrt(dx * dx + dy * dy)
end
constants(V2, { zero = function() return new2(0, 0) end, one = function() return new2(1, 1) end })

-- Vector3 --------------------------------------------------------------------------------------------
local V3, mt3 = class("Vector3")
local function new3(x, y, z) return setmetatable({ x = x, y = y, z = z }, mt3) end
function V3.New(x, y, z) return new3(x or 0, y or 0, z or 0) end
mt3.__add = function(a, b)
    if type(b) == "number" then return new3(a.x + b, a.y + b, a.z + b) end
    return new3(a.x + b.x, a.y + b.y, a.z + b.z)
end
mt3.__sub = function(a, b)
    if type(b) == "number" then return new3(a.x - b, a.y - b, a.z - b) end
    return new3(a.x - b.x, a.y - b.y, a.z - b.z)
end
mt3.__mul = function(a, b)
    if type(a) == "number" then a, b = b, a end
    if type(b) == "number" then return new3(a.x * b, a.y * b, a.z * b) end
    return new3(a.x * b.x, a.y * b.y, a.z * b.z)
end
mt3.__div = function(a, b)
    if type(b) == "number" then return new3(a.x / b, a.y / b, a.z / b) end
    return new3(a.x / b.x, a.y / b.y, a.z / b.z)
end
mt3.__unm = function(a) return new3(-a.x, -a.y, -a.z) end
mt3.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z end
mt3.__tostring = function(v) return format("(%.2f, %.2f, %.2f)", v.x, v.y, v.z) end
function V3.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z) end
function V3.Distance(a, b)
    local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
    return sqrt(dx * dx + dy * dy + dz * dz)
end
constants(V3, {
    zero = function() return new3(0, 0, 0) end,
    one = function() return new3(1, 1, 1) end,
    up = function() return new3(0, 1, 0) end,
})

-- Vector4 --------------------------------------------------------------------------------------------
local V4, mt4 = class("Vector4")
local function new4(x, y, z, w) return setmetatable({ x = x, y = y, z = z, w = w }, mt4) end
function V4.New(x, y, z, w) return new4(x or 0, y or 0, z or 0, w or 0) end
mt4.__add = function(a, b)
    if type(b) == "number" then return new4(a.x + b, a.y + b, a.z + b, a.w + b) end
    return new4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w)
end
mt4.__sub = function(a, b)
    if type(b) == "number" then return new4(a.x - b, a.y - b, a.z - b, a.w - b) end
    return new4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w)
end
mt4.__mul = function(a, b)
    if type(a) == "number" then a, b = b, a end
    if type(b) == "number" then return new4(a.x * b, a.y * b, a.z * b, a.w * b) end
    return new4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w)
end
mt4.__div = function(a, b)
    if type(b) == "number" then return new4(a.x / b, a.y / b, a.z / b, a.w / b) end
    return new4(a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w)
end
mt4.__unm = function(a) return new4(-a.x, -a.y, -a.z, -a.w) end
mt4.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.z == b.z and a.w == b.w end
mt4.__tostring = function(v) return format("(%.2f, %.2f, %.2f, %.2f)", v.x, v.y, v.z, v.w) end
function V4.Magnitude(v) return sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w) end
function V4.Distance(a, b)
    local dx, dy, dz, dw = a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w
    return sqrt(dx * dx + dy * dy + dz * dz + dw * dw)
end
constants(V4, { zero = function() return new4(0, 0, 0, 0) end, one = function() return new4(1, 1, 1, 1) end })

-- Color ----------------------------------------------------------------------------------------------
local C, mtc = class("Color")
local function newc(r, g, b, a) return setmetatable({ r = r, g = g, b = b, a = a }, mtc) end
function C.New(r, g, b, a) return newc(r or 0, g or 0, b or 0, a or 1) end
mtc.__add = function(p, q)
    if type(q) == "number" then return newc(p.r + q, p.g + q, p.b + q, p.a + q) end
    return newc(p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a)
end
mtc.__sub = function(p, q)
    if type(q) == "number" then return newc(p.r - q, p.g - q, p.b - q, p.a - q) end
    return newc(p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a)
end
mtc.__mul = function(p, q)
    if type(p) == "number" then p, q = q, p end
    if type(q) == "number" then return newc(p.r * q, p.g * q, p.b * q, p.a * q) end
    return newc(p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a)
end
mtc.__div = function(p, q)
    if type(q) == "number" then return newc(p.r / q, p.g / q, p.b / q, p.a / q) end
    return newc(p.r / q.r, p.g / q.g, p.b / q.b, p.a / q.a)
end
mtc.__unm = function(p) return newc(-p.r, -p.g, -p.b, -p.a) end
mtc.__eq = function(p, q) return p.r == q.r and p.g == q.g and p.b == q.b and p.a == q.a end
mtc.__tostring = function(v) return format("(%.2f, %.2f, %.2f, %.2f)", v.r, v.g, v.b, v.a) end

-- Quaternion -----------------------------------------------------------------------------------------
local Q, mtq = class("Quaternion")
local function newq(x, y, z, w) return setmetatable({ x = x, y = y, z = z, w = w }, mtq) end
function Q.New(x, y, z, w) return newq(x or 0, y or 0, z or 0, w or 1) end
-- The rotation by z degrees about z, then x about x, then y about y (the engine's Euler order).
function Q.Euler(x, y, z)
    local hx, hy, hz = rad(x) * 0.5, rad(y) * 0.5, rad(z) * 0.5
    local sx, cx, sy, cy, sz, cz = sin(hx), cos(hx), sin(hy), cos(hy), sin(hz), cos(hz)
    return newq(cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
                cy * cx * cz + sy * sx * sz)
end
-- q * r composes two rotations (r first); q * v rotates a vector (any table with x, y, z) to a Vector3.
mtq.__mul = function(q, r)
    local qx, qy, qz, qw = q.x, q.y, q.z, q.w
    if getmetatable(r) == mtq then
        return newq(qw * r.x + qx * r.w + qy * r.z - qz * r.y, qw * r.y + qy * r.w + qz * r.x - qx * r.z,
                    qw * r.z + qz * r.w + qx * r.y - qy * r.x, qw * r.w - qx * r.x - qy * r.y - qz * r.z)
    end
    local vx, vy, vz = r.x, r.y, r.z
    -- v + w t + q x t, with t = 2 (q x v)
    local tx, ty, tz = 2 * (qy * vz - qz * vy), 2 * (qz * vx - qx * vz), 2 * (qx * vy - qy * vx)
    return new3(vx + qw * tx + qy * tz - qz * ty, vy + qw * ty + qz * tx - qx * tz,
                vz + qw * tz + qx * ty - qy * tx)
end
mtq.__eq = function(q, r) return q.x == r.x and q.y == r.y and q.z == r.z and q.w == r.w end
mtq.__tostring = function(v) return format("(%.5f, %.5f, %.5f, %.5f)", v.x, v.y, v.z, v.w) end
constants(Q, { identity = function() return newq(0, 0, 0, 1) end })

-- Rect -----------------------------------------------------------------------------------------------
-- x, y, width, height are fields; the edges, centre and size are computed when read.
local R = Engine.Rect or {}
Engine.Rect = R
local mtr = { __name = "Engine.Rect" }
registry["vantra.Rect"] = mtr
local computed = {
    xMin = function(r) return r.x end,
    yMin = function(r) return r.y end,
    xMax = function(r) return r.x + r.width end,
    yMax = function(r) return r.y + r.height end,
    center = function(r) return new2(r.x + r.width / 2, r.y + r.height / 2) end,
    size = function(r) return new2(r.width, r.height) end,
    position = function(r) return new2(r.x, r.y) end,
    min = function(r) return new2(r.x, r.y) end,
    max = function(r) return new2(r.x + r.width, r.y + r.height) end,
}
mtr.__index = function(r, k)
    local f = computed[k]
    if f then return f(r) end
    return R[k]
end
function R.New(x, y, width, height)
    return setmetatable({ x = x or 0, y = y or 0, width = width or 0, height = height or 0 }, mtr)
end
-- Left and bottom edges inside, right and top outside.
function R.Contains(r, p)
    return p.x >= r.x and p.x < r.x + r.width and p.y >= r.y and p.y < r.y + r.height
end
mtr.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
mtr.__tostring = function(r)
    return format("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height)
end

-- Ray ------------------------------------------------------------------------------------------------
local Ray, mtray = class("Ray")
function Ray.New(origin, direction)
    local dx, dy, dz = direction.x, direction.y, direction.z
    local m = sqrt(dx * dx + dy * dy + dz * dz)
    if m > 0 then dx, dy, dz = dx / m, dy / m, dz / m end
    return setmetatable({ origin = new3(origin.x, origin.y, origin.z), direction = new3(dx, dy, dz) }, mtray)
end
function Ray.GetPoint(r, distance)
    local o, d = r.origin, r.direction
    return new3(o.x + d.x * distance, o.y + d.y * distance, o.z + d.z * distance)
end
mtray.__tostring = function(r)
    return format("Origin: %s, Dir: %s", tostring(r.origin), tostring(r.direction))
end
)lua";

// Builds the script form of one value: a new table holding `fields`, with the metatable registered
// under `meta`. The keys must be the very names the metamethods in kValueTypes read, since the
// operators index them directly. One value is left on the stack, whatever the number of fields.
// OpenValueTypes must have run on this state before, because the metatable comes from the registry
// entries that its script writes.
void PushValue(lua_State* L, const char* meta, std::initializer_list<std::pair<const char*, float>> fields) {
    // The hash part is sized for all fields at once, so filling the table causes no rehash; no
    // array slots are reserved, as every key is a string.
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (auto& [name, value] : fields) {
        // The float widens to a double without rounding, so a script sees the float's exact value:
        // 0.5f reads as 0.5, but 0.1f reads as about 0.100000001490116 and does not equal the
        // literal 0.1.
        lua_pushnumber(L, value);
        // With the number on top, the new table is at -2. The store has to take the number off
        // again, or the next turn's -2 would no longer be the table.
        RawSetField(L, -2, name);
    }
    // A name missing from the registry gives nil here, and lua_setmetatable takes nil as "no
    // metatable". The push would then still succeed, but as a plain table without operators, so a
    // misspelt `meta` shows up only when a script first uses the value.
    lua_getfield(L, LUA_REGISTRYINDEX, meta);
    lua_setmetatable(L, -2);
}

}  // namespace

// The table is a copy: a script that writes v.x changes its own table and not the C++ vector.
// Pushing (1, 2) gives { x = 1, y = 2 }, on which v + 1 yields (2, 3) through the metatable.
void Push(lua_State* L, Engine::Vector2 v) {
    PushValue(L, "vantra.Vector2", {{"x", v.x}, {"y", v.y}});
}
// The metatable is the one Vector3.New uses, which equality depends on: Lua calls __eq for two
// tables only when both have the same metamethod. A pushed (0, 1, 0) therefore equals Vector3.up,
// although they are different tables.
void Push(lua_State* L, Engine::Vector3 v) {
    PushValue(L, "vantra.Vector3", {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}
// All four channels are written as they are, alpha included. The alpha of 1 that Color.New fills
// in applies to an argument the script leaves out, so a C++ colour with alpha 0 arrives with a =
// 0.
void Push(lua_State* L, Engine::Color v) {
    PushValue(L, "vantra.Color", {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}});
}

void Push(lua_State* L, Engine::Vector4 v) {
    PushValue(L, "vantra.Vector4", {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}
// The fields have the same names as those of a Vector4, so only the metatable tells the two apart.
// The script's __mul relies on that: a right operand with the quaternion metatable is composed,
// and anything else is rotated as a vector from its x, y and z.
void Push(lua_State* L, Engine::Quaternion v) {
    PushValue(L, "vantra.Quaternion", {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}
// Only the four stored fields are written. Edges, centre and size must not be added here: the
// metatable's __index computes them, and Lua consults it only for absent keys, so a stored copy
// would go stale once a script changed x or width. With x = 10 and width = 30, xMax reads 40 and
// center.x reads 25.
void Push(lua_State* L, Engine::Rect v) {
    PushValue(L, "vantra.Rect", {{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}});
}
// Unlike the flat values above, a ray is a table of two tables, so it cannot go through PushValue,
// which takes floats only. The direction keeps the length it has in C++; the scaling to length 1
// in Ray.New applies to rays that scripts build. Ray.GetPoint multiplies the distance by the
// direction as stored, so with a direction of (0, 0, 2) a distance of 3 moves the point 6 along z.
void Push(lua_State* L, const Engine::Ray& v) {
    lua_createtable(L, 0, 2);
    // Each nested push leaves exactly one table on top, which puts the ray's table at -2 for the
    // store that follows.
    Push(L, v.origin);
    RawSetField(L, -2, "origin");
    Push(L, v.direction);
    RawSetField(L, -2, "direction");
    // This entry is made by class("Ray") in the script, like those of the vectors; it brings
    // __tostring and makes r:GetPoint(d) resolve to the class function.
    lua_getfield(L, LUA_REGISTRYINDEX, "vantra.Ray");
    lua_setmetatable(L, -2);
}

// Runs kValueTypes once with the Engine table and the registry as its arguments; the script fills
// both and returns nothing. A class table already present in Engine is extended and not replaced.
// A second run on the same state would register new metatables, and values made earlier would keep
// the old ones and stop comparing equal to new ones. A script that fails to compile or to run
// surfaces as std::logic_error.
void OpenValueTypes(lua_State* L, int engineTable) {
    LUA_STACK_CHECK(L, 0);
    // A relative index would go stale with the first push: with the Engine table on top of three
    // values, -1 becomes 3 here, whereas after the load below -1 would name the compiled chunk.
    engineTable = AbsIndex(L, engineTable);
    // Loading only compiles the text and leaves it as a function on the stack. The "=" in the
    // chunk name makes Lua print the name as it stands, so errors begin with "valuetypes:" and a
    // line counted within the script text.
    if (luaL_loadbuffer(L, kValueTypes, std::char_traits<char>::length(kValueTypes), "=valuetypes") != 0)
        throw std::logic_error(lua_tostring(L, -1));
    // The order of these two pushes matches `local Engine, registry = ...` in the script's first
    // line. The registry is passed in because Lua code has no name for it; the pseudo-index pushes
    // the real table, so what the script stores is what the pushes above look up.
    lua_pushvalue(L, engineTable);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    // On success the call consumes the function and both arguments and returns nothing, which
    // leaves the stack as it was on entry and meets the check above.
    if (lua_pcall(L, 2, 0, 0) != 0) {
        // The text is copied before the pop, since Lua may collect the string once it is off the
        // stack.
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw std::logic_error(message);
    }
}

}  // namespace Lua
