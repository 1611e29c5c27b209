// Script face of the game session: GameSession (the singleton scripts drive) and CS2LuaProtocol.
#include "net/session/GameSessionApi.h"

#include <memory>
#include <stdexcept>

#include "lua/binding/Binding.h"
#include "lua/binding/ListView.h"
#include "net/session/GameSession.h"

namespace Lua::Api {
namespace {

Net::Bytes BytesOf(const Args& a, int i) {
    std::string s = a.String(i);
    return Net::Bytes(s.begin(), s.end());
}

GameSession& Self(lua_State* L) {
    return Args(L).Self<GameSession>();
}

int Send(lua_State* L) {
    Args a(L);
    auto& session = a.Self<GameSession>();
    if (a.Count() == 2) {
        session.Send(BytesOf(a, 2));
    } else if (a.Count() == 4) {
        session.Send(a.String(2), BytesOf(a, 3), a.Bool(4));
    } else {
        throw std::runtime_error("invalid arguments to method: GameSession.Send");
    }
    return 0;
}

template <std::string GameSession::*Field>
int GetString(lua_State* L) {
    Push(L, Self(L).*Field);
    return 1;
}
template <std::string GameSession::*Field>
int SetString(lua_State* L) {
    Args a(L);
    a.Self<GameSession>().*Field = a.String(2);
    return 0;
}

void RegisterGameSession(lua_State* L) {
    ClassBuilder(L, "GameSession")
        .Type<GameSession>()
        .StaticProperty("Instance",
                        [](lua_State* L) {
                            PushPointer(L, &GameSession::Instance());
                            return 1;
                        })
        .Method("Login",
                [](lua_State* L) {
                    Args a(L);
                    a.Self<GameSession>().Login(a.String(2), a.Int(3), a.String(4), a.String(5));
                    return 0;
                })
        .Method("LoginByHttp",
                [](lua_State* L) {
                    Args a(L);
                    a.Self<GameSession>().LoginByHttp(a.String(2), a.Int(3), a.String(4), a.String(5));
                    return 0;
                })
        .Method("IsConnecting",
                [](lua_State* L) {
                    Push(L, Self(L).IsConnecting());
                    return 1;
                })
        .Method("IsConnected",
                [](lua_State* L) {
                    Push(L, Self(L).IsConnected());
                    return 1;
                })
        .Method("Update",
                [](lua_State* L) {
                    Self(L).Update();
                    return 0;
                })
        .Method("SendProtocol",
                [](lua_State* L) {
                    Args a(L);
                    a.Self<GameSession>().SendProtocol(a.Int(2), BytesOf(a, 3));
                    return 0;
                })
        .Method("Send", Send)
        .Method("SendProtocolByHttp",
                [](lua_State* L) {
                    Args a(L);
                    a.Self<GameSession>().SendProtocolByHttp(a.String(2), a.Int(3), BytesOf(a, 4), a.Bool(5));
                    return 0;
                })
        .Method("SendHttp",
                [](lua_State* L) {
                    Args a(L);
                    a.Self<GameSession>().SendHttp(a.String(2), a.OptString(3));
                    return 0;
                })
        .Method("Close",
                [](lua_State* L) {
                    Self(L).Close();
                    return 0;
                })
        .Method("GetProtocols",
                [](lua_State* L) {
                    PushListOf(L, Self(L).GetProtocols());
                    return 1;
                })
        .Method("ClearReceivedProtocols",
                [](lua_State* L) {
                    Self(L).ClearReceivedProtocols();
                    return 0;
                })
        .Property("Ip", GetString<&GameSession::Ip>, SetString<&GameSession::Ip>)
        .Property(
            "Port",
            [](lua_State* L) {
                Push(L, static_cast<int>(Self(L).Port));
                return 1;
            },
            [](lua_State* L) {
                Args a(L);
                a.Self<GameSession>().Port = a.Int(2);
                return 0;
            })
        .Property("Username", GetString<&GameSession::Username>, SetString<&GameSession::Username>)
        .Property("Password", GetString<&GameSession::Password>, SetString<&GameSession::Password>)
        .Property("ServerName", GetString<&GameSession::ServerName>, SetString<&GameSession::ServerName>);
}

void RegisterCS2LuaProtocol(lua_State* L) {
    ClassBuilder(L, "CS2LuaProtocol")
        .Type<CS2LuaProtocol>()
        .New([](lua_State* L) {
            Args a(L);
            if (a.Count() != 2 || a.Type(1) != LUA_TNUMBER || a.Type(2) != LUA_TSTRING)
                throw std::runtime_error("invalid arguments to ctor method: CS2LuaProtocol.New");
            PushShared(L, std::make_shared<CS2LuaProtocol>(a.Int(1), BytesOf(a, 2)));
            return 1;
        })
        .Property("Id",
                  [](lua_State* L) {
                      Push(L, static_cast<int>(Args(L).Self<CS2LuaProtocol>().Id));
                      return 1;
                  })
        .Property("Data", [](lua_State* L) {
            const auto& data = Args(L).Self<CS2LuaProtocol>().Data;
            Push(L, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            return 1;
        });
}

}  // namespace

void RegisterNet(lua_State* L) {
    RegisterCS2LuaProtocol(L);
    RegisterGameSession(L);
}

}  // namespace Lua::Api
