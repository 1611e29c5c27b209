// The server node: accepting, its event pump and sends to accepted connections.
#include "net/sockets/ServerNode.h"

namespace Net::Sockets {

ServerNode::ServerNode(int32_t port, const std::string& bindAddress)
    : _settings(100, 50, 8192, port, 100, bindAddress) {
    _messageProcessor = std::make_shared<MessageProcessor>();
    _network = std::make_unique<Network>(_settings, _messageProcessor);
}

void ServerNode::Init() {
    _network->OnAcceptEvent.Add([this](Network& n, NetworkEventArgs& a) { OnAccept(n, a); });
    _network->OnDisconnectEvent.Add([this](Network& n, NetworkEventArgs& a) { OnDisconnect(n, a); });
    _network->OnCloseEvent.Add([this](Network& n, NetworkEventArgs& a) { OnClose(n, a); });
    _network->InitServer(_settings);
    _network->InitSyncSendingThread();
    _network->Listen(_settings);
}

void ServerNode::Update() {
    // Drains until nothing is left, so events that arrive during the pump are dispatched too.
    std::shared_ptr<NetworkEventArgs> event;
    while (NextEvent(event)) Dispatch(*event);
}

void ServerNode::OnAccept(Network&, NetworkEventArgs&) {}
void ServerNode::OnDisconnect(Network&, NetworkEventArgs&) {}
void ServerNode::OnClose(Network&, NetworkEventArgs&) {}

void ServerNode::Disconnect(const SocketPtr& socket) {
    if (socket) _network->CloseClientSocket(socket);
}

void ServerNode::Send(const SocketPtr& socket, Bytes message) {
    _network->Send(socket, std::make_unique<Bytes>(std::move(message)));
}

}  // namespace Net::Sockets
