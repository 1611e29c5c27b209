// GameClientProxy: a game client that turns connection events into GameSessionState changes.
#pragma once

#include "net/CallbackList.h"
#include "net/sockets/GameClient.h"
#include "net/sockets/GameSessionState.h"

using GameSessionStateChanged = Net::CallbackList<GameSessionState>;

class GameClientProxy : public Net::Sockets::GameClient {
public:
    GameClientProxy(const std::string& ip, int32_t port, int32_t sendingMessageInterval)
        : GameClient(ip, port, sendingMessageInterval) {}

    void OnConnect(Net::Sockets::Network& network, Net::Sockets::NetworkEventArgs& args) override;
    void OnConnectFailed(Net::Sockets::Network& network, Net::Sockets::NetworkEventArgs& args) override;
    void OnDisconnect(Net::Sockets::Network& network, Net::Sockets::NetworkEventArgs& args) override;
    // A Close that ends a connection for which no Disconnect came (a refused frame) raises DISCONNECT.
    void OnClose(Net::Sockets::Network& network, Net::Sockets::NetworkEventArgs& args) override;

    GameSessionStateChanged OnGameSessionStateChangedEvent;
};
