// Script look-up in bundles, an editor folder or search paths, and the package.loaders entry.
#include "lua/binding/FileLoader.h"

#include "engine/FileRead.h"
#include "lua/binding/Binding.h"
#include "lua/binding/StackCheck.h"

namespace Lua {
namespace {

// Turns a requested script name into text and feeds it to `require`. `ReadFile` settles on a
// single source: the editor folder if set, else the bundles in bundle mode, else the search paths
// in the order added. A miss in the chosen source is final and does not fall through to the next.
// `Install` makes `Loader` the second entry of `package.loaders`, and `Loader` reads through the
// one `LuaFileUtils` instance that all states of the process share.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string WithLuaExtension(const std::string& fileName) {
    return EndsWith(fileName, ".lua") ? fileName : fileName + ".lua";
}

// package.loaders entry: module name -> chunk, or a line saying where it was not found.
int Loader(lua_State* L) {
    std::string name = Args(L).String(1);
    std::string fileName = name;
    // `ui.login` becomes `ui/login`, which the chunk name below then shows as `@ui/login.lua`.
    for (char& c : fileName)
        if (c == '.') c = '/';
    auto code = LuaFileUtils::Instance().ReadFile(fileName);
    if (!code) {
        // A returned string tells `require` to try the next searcher and to add this line to its
        // final message.
        Push(L, "\n\tno script '" + fileName + "' in the script loader");
        return 1;
    }
    std::string chunkName = "@" + WithLuaExtension(fileName);
    if (luaL_loadbuffer(L, code->data(), code->size(), chunkName.c_str()) != 0) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        // A script that was found but does not compile ends the search here instead of counting as
        // a miss.
        throw std::runtime_error("error loading module '" + name + "':\n\t" + message);
    }
    return 1;
}

}  // namespace

LuaFileUtils& LuaFileUtils::Instance() {
    static LuaFileUtils instance;
    return instance;
}

bool LuaFileUtils::AddSearchBundle(const std::string& key, std::unique_ptr<ScriptBundle> bundle) {
    if (key.empty()) return false;
    _bundles[key] = std::move(bundle);
    return true;
}

void LuaFileUtils::AddSearchPath(const std::string& folder) {
    if (!folder.empty()) _searchPaths.push_back(folder);
}

// `Init.lua` gives `Init`; `ui/login` has no dot and is its own key.
std::string LuaFileUtils::KeyOf(const std::string& fileName) {
    auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// `ui/login` gives `login.lua.bytes`: the folders count only in the key.
std::string LuaFileUtils::AssetNameOf(const std::string& fileName) {
    auto slash = fileName.rfind('/');
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    return WithLuaExtension(name) + ".bytes";
}

std::optional<std::string> LuaFileUtils::ReadFile(const std::string& fileName) const {
    if (!_editorFolder.empty())
        return Engine::ReadWholeFile(_editorFolder + "/" + WithLuaExtension(fileName));
    if (_beZip) {
        auto it = _bundles.find(KeyOf(fileName));
        if (it == _bundles.end() || !it->second) return std::nullopt;
        return it->second->ReadAsset(AssetNameOf(fileName));
    }
    for (const std::string& folder : _searchPaths)
        if (auto text = Engine::ReadWholeFile(folder + "/" + WithLuaExtension(fileName))) return text;
    return std::nullopt;
}

// The editor folder and the bundle mode flag stay as they were.
void LuaFileUtils::Clear() {
    _bundles.clear();
    _searchPaths.clear();
}

void LuaFileUtils::Install(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    // Stack from here: package, loaders, searcher. The insert puts the new table below the
    // searcher, so `lua_rawseti` can pop the searcher into slot 1; at the final `lua_setfield`, -3
    // is `package`.
    lua_rawgeti(L, -1, 1);  // the preload searcher
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    PushFunction(L, Loader, "require");
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "loaders");
    lua_pop(L, 2);
}

}  // namespace Lua
