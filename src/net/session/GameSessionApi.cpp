// Script face of the game session: GameSession (the singleton scripts drive) and CS2LuaProtocol.
#include "net/session/GameSessionApi.h"

#include <memory>
#include <stdexcept>

#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"
#include "net/session/GameSession.h"

namespace Lua::Api {
namespace {

// Copies by the string's length, so a zero byte inside s does not cut the payload short.
Net::Bytes BytesOf(const Args& a, int i) {
    std::string s = a.String(i);
    return Net::Bytes(s.begin(), s.end());
}

int Instance(lua_State* L) {
    // The raw address stays valid until program exit, because the singleton is a function-local
    // static.
    PushPointer(L, &GameSession::Instance());
    return 1;
}

// The payload overloads: (bytes), or (name, bytes, flag).
int Send(lua_State* L) {
    Args a(L);
    auto& session = a.Self<GameSession>();
    // The count includes the session at index 1, so one payload argument makes 2, and the url form
    // with bytes and flag makes 4.
    if (a.Count() == 2) {
        session.Send(BytesOf(a, 2));
    } else if (a.Count() == 4) {
        // The three-argument form goes over HTTP and blocks the calling script until the exchange
        // ends.
        session.Send(a.String(2), BytesOf(a, 3), a.Bool(4));
    } else {
        throw std::runtime_error("invalid arguments to method: GameSession.Send");
    }
    return 0;
}

int SendProtocol(lua_State* L) {
    Args a(L);
    // Index 1 is the session, so the id is read from 2 and the body from 3.
    a.Self<GameSession>().SendProtocol(a.Int(2), BytesOf(a, 3));
    return 0;
}

int SendProtocolByHttp(lua_State* L) {
    Args a(L);
    a.Self<GameSession>().SendProtocolByHttp(a.String(2), a.Int(3), BytesOf(a, 4), a.Bool(5));
    return 0;
}

int GetProtocols(lua_State* L) {
    // The pushed list is the session's own, not a snapshot: the next GetProtocols call empties it,
    // so a script should finish reading it first.
    PushListOf(L, Args(L).Self<GameSession>().GetProtocols());
    return 1;
}

// Methods that take bytes or return the list use the handwritten functions above, while the others
// are bound straight to the member. The quoted names are what scripts call, so renaming one breaks
// them.
void RegisterGameSession(lua_State* L) {
    ClassBuilder(L, "GameSession")
        .Type<GameSession>()
        .StaticProperty("Instance", Instance)
        .Method("Login", Bind<&GameSession::Login>)
        .Method("LoginByHttp", Bind<&GameSession::LoginByHttp>)
        .Method("IsConnecting", Bind<&GameSession::IsConnecting>)
        .Method("IsConnected", Bind<&GameSession::IsConnected>)
        .Method("Update", Bind<&GameSession::Update>)
        .Method("SendProtocol", SendProtocol)
        .Method("Send", Send)
        .Method("SendProtocolByHttp", SendProtocolByHttp)
        .Method("SendHttp", Bind<&GameSession::SendHttp>)
        .Method("Close", Bind<&GameSession::Close>)
        .Method("GetProtocols", GetProtocols)
        .Method("ClearReceivedProtocols", Bind<&GameSession::ClearReceivedProtocols>)
        .Field<&GameSession::Ip>("Ip")
        .Field<&GameSession::Port>("Port")
        .Field<&GameSession::Username>("Username")
        .Field<&GameSession::Password>("Password")
        .Field<&GameSession::ServerName>("ServerName");
}

// Exactly (number, string), as the scripts' protocol objects are built.
int NewProtocol(lua_State* L) {
    Args a(L);
    // There is no object at index 1 here, so the number is argument 1 and the string argument 2.
    // The count is tested first, so the types are looked at only when both arguments exist.
    if (a.Count() != 2 || a.Type(1) != LUA_TNUMBER || a.Type(2) != LUA_TSTRING)
        throw std::runtime_error("invalid arguments to ctor method: CS2LuaProtocol.New");
    // For example, (2, "abc") gives an object with Id 2, the HTTP value, and three bytes of data.
    PushShared(L, std::make_shared<CS2LuaProtocol>(a.Int(1), BytesOf(a, 2)));
    return 1;
}

int ProtocolData(lua_State* L) {
    // A reference, so the body is not copied before it is pushed.
    const auto& data = Args(L).Self<CS2LuaProtocol>().Data;
    // The view carries an explicit size, so zero bytes in the body do not end it.
    Push(L, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    return 1;
}

void RegisterCS2LuaProtocol(lua_State* L) {
    ClassBuilder(L, "CS2LuaProtocol")
        .Type<CS2LuaProtocol>()
        .New(NewProtocol)
        .Property("Id", Get<&CS2LuaProtocol::Id>)
        .Property("Data", ProtocolData);
}

}  // namespace

// Registers both classes together, since GetProtocols hands scripts a list of CS2LuaProtocol
// objects.
void RegisterNet(lua_State* L) {
    RegisterCS2LuaProtocol(L);
    RegisterGameSession(L);
}

}  // namespace Lua::Api
