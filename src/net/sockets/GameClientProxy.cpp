// Raising session states from connection events.
#include "net/sockets/GameClientProxy.h"

using Net::Sockets::Network;
using Net::Sockets::NetworkEventArgs;

void GameClientProxy::OnConnect(Network& network, NetworkEventArgs& args) {
    GameClient::OnConnect(network, args);
    OnGameSessionStateChangedEvent.Invoke(GameSessionState::CONNECTED);
}

void GameClientProxy::OnConnectFailed(Network& network, NetworkEventArgs& args) {
    GameClient::OnConnectFailed(network, args);
    OnGameSessionStateChangedEvent.Invoke(GameSessionState::CONNECT_FAILED);
}

void GameClientProxy::OnDisconnect(Network& network, NetworkEventArgs& args) {
    GameClient::OnDisconnect(network, args);
    OnGameSessionStateChangedEvent.Invoke(GameSessionState::DISCONNECT);
}

void GameClientProxy::OnClose(Network& network, NetworkEventArgs& args) {
    // The socket is still set only when neither a Disconnect event nor Disconnect() ended the connection:
    // the network closed it because a received frame was refused. Scripts must learn that it is gone.
    bool endedSilently = _socket != nullptr && (!args.Socket || args.Socket == _socket);
    GameClient::OnClose(network, args);
    if (endedSilently) OnGameSessionStateChangedEvent.Invoke(GameSessionState::DISCONNECT);
}
