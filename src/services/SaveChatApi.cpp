// Script face of the chat store: SaveChat, whose LoadTxt gives a task for StartCoroutine.
#include "services/SaveChatApi.h"

#include <memory>
#include <stdexcept>

#include "lua/binding/Binding.h"
#include "lua/binding/StackCheck.h"
#include "services/EmojiLoad.h"
#include "services/SaveChat.h"

namespace Lua::Api {
namespace {

const char* const kTaskMakerKey = "vantra.SaveChat.LoadTxt";

// The task is a Lua function that runs the emoji load in steps, one frame each, so that it runs in any
// coroutine: StartCoroutine(chat:LoadTxt()). Its upvalue keeps the SaveChat alive until the load ends.
const char kTaskMaker[] = R"(
local begin, pending, finish = ...
return function(chat)
    return function()
        local load = begin(chat)
        while pending(load) do coroutine.yield() end
        finish(chat, load)
    end
end
)";

// A load in progress, owned by Lua: collecting it (the state disposed) abandons the read.
struct LoadBox {
    std::unique_ptr<EmojiLoad> load;
};

int LoadBoxGc(lua_State* L) {
    static_cast<LoadBox*>(lua_touserdata(L, 1))->~LoadBox();
    return 0;
}

EmojiLoad& LoadAt(lua_State* L, int index) {
    auto* box = static_cast<LoadBox*>(lua_touserdata(L, index));
    if (!box || !box->load) throw ArgError(index, "emoji load expected");
    return *box->load;
}

int Begin(lua_State* L) {
    Args(L).Self<SaveChat>();
    // Run outside a coroutine the wait could not yield: refused as the wait globals refuse.
    if (lua_pushthread(L)) {
        lua_pop(L, 1);
        throw std::runtime_error("the task of SaveChat.LoadTxt must run inside a coroutine (StartCoroutine)");
    }
    lua_pop(L, 1);
    auto load = std::make_unique<EmojiLoad>();
    new (lua_newuserdata(L, sizeof(LoadBox))) LoadBox{std::move(load)};
    lua_newtable(L);
    lua_pushcfunction(L, LoadBoxGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    return 1;
}

int Pending(lua_State* L) {
    lua_pushboolean(L, !LoadAt(L, 1).IsDone());
    return 1;
}

int Finish(lua_State* L) {
    LoadAt(L, 2).Finish(Args(L).Self<SaveChat>());
    return 0;
}

int LoadTxt(lua_State* L) {
    Args(L).Self<SaveChat>();
    lua_getfield(L, LUA_REGISTRYINDEX, kTaskMakerKey);
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);  // only builds a closure
    return 1;
}

int Instance(lua_State* L) {
    PushPointer(L, &SaveChat::Instance());
    return 1;
}

int New(lua_State* L) {
    PushOwned(L, std::make_unique<SaveChat>());
    return 1;
}

void RegisterTaskMaker(lua_State* L) {
    LUA_STACK_CHECK(L, 0);
    if (luaL_loadbuffer(L, kTaskMaker, sizeof kTaskMaker - 1, "=SaveChat.LoadTxt") != 0)
        throw std::runtime_error(std::string("SaveChat.LoadTxt: ") + lua_tostring(L, -1));
    PushFunction(L, Begin, "SaveChat.LoadTxt");
    PushFunction(L, Pending, "SaveChat.LoadTxt");
    PushFunction(L, Finish, "SaveChat.LoadTxt");
    lua_call(L, 3, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kTaskMakerKey);
}

}  // namespace

void RegisterSaveChat(lua_State* L) {
    RegisterTaskMaker(L);
    ClassBuilder(L, "SaveChat")
        .Type<SaveChat>()
        .New(New)
        .StaticProperty("Instance", Instance)
        .Field<&SaveChat::SavePath>("SavePath")
        .Field<&SaveChat::FileName>("FileName")
        .Field<&SaveChat::KeysName>("KeysName")
        .Field<&SaveChat::FileType>("FileType")
        .Field<&SaveChat::emojiText>("emojiText")
        .Property("GetOtherPath", Bind<&SaveChat::GetOtherPath>)
        .Property("GetKeysPath", Bind<&SaveChat::GetKeysPath>)
        .Method("CreateFile", Bind<&SaveChat::CreateFile>)
        .Method("WriteKeysTxt", Bind<&SaveChat::WriteKeysTxt>)
        .Method("WriteTxt", Bind<&SaveChat::WriteTxt>)
        .Method("ReadTxt", Bind<&SaveChat::ReadTxt>)
        .Method("ReadKeysTxt", Bind<&SaveChat::ReadKeysTxt>)
        .Method("DeleteTxt", Bind<&SaveChat::DeleteTxt>)
        .Method("LoadEmojiTxt", Bind<&SaveChat::LoadEmojiTxt>)
        .Method("LoadTxt", LoadTxt);
}

}  // namespace Lua::Api
